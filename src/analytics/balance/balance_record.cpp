/*
 * Turns one recorded battle into its two written forms: a nested object for the log and a flatter
 * body for analytics. Both builders first take a final state from the live manager, then add the
 * captured context and party and the running tally. If the manager is gone, the final state falls
 * back to the last noted speed, the stopwatch and neutral defaults. The builders leave the record
 * unchanged, but they read the clock, the player's items and the battle id when called, so the
 * moment of building decides those values. The resource snapshot also serves the spend lines,
 * outside any battle.
 */
#include "analytics/balance/balance_record.h"

#include <algorithm>

#include "analytics/balance_telemetry.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "campaign/rules/content_difficulty_tier_contract.h"
#include "core/profile/player_profile.h"
#include "platform/device.h"

namespace qv {
namespace {

using BalanceLog::Value;
using namespace BalanceTelemetry;

// Goes out as "v" on battle lines. Spend lines carry a version of their own, so the two can change
// separately.
constexpr int kLineVersion = 3;
// Written as a label beside the player's level in both forms; no level is clamped to it here.
constexpr int kPlayerLevelCap = 120;

struct Material {
    const char* field;
    ItemCategory category;
};

// Each field name is a key twice: inside the log's "res" object and at the top level of the
// analytics body. Renaming or adding one changes both outputs, and the name must not match another
// key of the body.
constexpr Material kMaterials[] = {
    {"iron", ItemCategory::UpgradeIronOre},         {"steel", ItemCategory::UpgradeSteelIngot},
    {"mythril", ItemCategory::UpgradeMythrilShard}, {"stardust", ItemCategory::UpgradeStardust},
    {"relicU", ItemCategory::RelicShardUncommon},   {"relicR", ItemCategory::RelicShardRare},
    {"relicE", ItemCategory::RelicShardEpic},       {"relicL", ItemCategory::RelicShardLegendary},
    {"tomeC", ItemCategory::SkillTomeCommon},       {"tomeU", ItemCategory::SkillTomeUncommon},
    {"tomeR", ItemCategory::SkillTomeRare},         {"tomeE", ItemCategory::SkillTomeEpic},
    {"tomeL", ItemCategory::SkillTomeLegendary},
};

// What is read from the fight itself when the record is written.
struct FinalState {
    // With no manager these two defaults give 0 / 1, so the health share is 0 and the division
    // stays valid.
    float health = 0;
    float maxHealth = 1;
    int pressureStacks = 0;
    bool autoBattle = false;
    float speed = 1;
    int seconds = 0;
};

// Sums the heroes' health and reads the battle settings as they stand at the call. Both builders
// call it once and reuse the result, so the fields of one output agree with each other.
FinalState FinalStateOf(const BalanceRecord& record) {
    // Speed and time come from the record itself, so they remain available when the early return
    // below is taken.
    FinalState state{.speed = record.speedLast, .seconds = RoundToInt(record.duration.ElapsedSeconds())};
    if (!record.manager) return state;
    const BattleManager& manager = *record.manager;
    // Summed in 64 bits, so that a party with very large health values cannot overflow an int.
    int64_t health = 0;
    int64_t maxHealth = 0;
    for (const BattleUnitPtr& unit : manager.playerUnits) {
        // Health below zero counts as zero, so one hero's overkill does not eat into another's
        // remainder. With heroes at 50 of 100 and -30 of 100 the sums are 50 and 200, which gives
        // 0.25.
        health += std::max(0, unit->currentHP);
        maxHealth += std::max(1, unit->maxHP);
    }
    state.health = static_cast<float>(health);
    // A party without units leaves the sum at 0, and the floor of 1 keeps the later division
    // valid.
    state.maxHealth = static_cast<float>(std::max<int64_t>(1, maxHealth));
    // The stacks are worked out from the turn count reached so far. Where pressure is off they
    // stay 0, and the "active" flag of both forms follows from that.
    if (manager.CampaignPressureEnabled()) {
        state.pressureStacks = BattleManager::CampaignPressureStacksAtAction(manager.TurnCount());
    }
    state.autoBattle = manager.autoAttack;
    // The live value replaces the last noted one whenever the manager still exists.
    state.speed = manager.speedMultiplier;
    return state;
}

// Gives a default Value in place of a label that does not apply, so the key stays in the log line
// whatever the mode.
Value OnlyIf(bool present, std::string_view text) { return present ? Value(text) : Value(); }

// The log nests these numbers under "knobs", while the event carries them as flat fields. A new
// knob has to be added to ContextFields as well to appear in both.
Value Knobs(const BalanceContext& context) {
    return Value::Object({{"recCP", context.recCP},
                          {"budgetCP", context.budgetCP},
                          {"base", context.forMul},
                          {"ramp", context.ramp},
                          {"campaignSpeed", context.campaignSpeedMul},
                          {"bossStatMul", context.bossStatMul}});
}

// The part of the event that comes from the context and build labels rather than from the fight.
// The battle id is read from the tracker here, not kept in the record, so this has to run while
// that battle's id is still the current one. The log line carries no such id.
EventBody ContextFields(const BalanceContext& context) {
    return {{"battle_id", AnalyticsTracker::CurrentBattleId()},
            {"balance_rev", BalanceRevision},
            {"app_version", Device::AppVersion()},
            {"difficulty_tier", context.DifficultyTier()},
            {"difficulty_contract_version", ContentDifficultyTierContract::ContractVersion},
            {"hard_campaign_balance_rev", context.hardCampaignBalanceRevision},
            {"level_cap", kPlayerLevelCap},
            {"xp_curve_version", context.xpCurveVersion},
            {"dungeon_balance_rev", DungeonBalanceRevision},
            {"mode", context.mode},
            {"chapter", context.chapter},
            {"stage", context.stage},
            {"boss_id", context.bossId},
            {"boss_stage", context.bossStage},
            {"boss_balance_chapter", context.bossBalanceChapter},
            {"dungeon_week_index", context.dungeonWeekIndex},
            {"boss_element_group", context.bossElementGroup},
            {"balance_schema", BalanceSchemaVersion},
            {"rec_cp", context.recCP},
            {"budget_cp", context.budgetCP},
            {"base_mul", context.forMul},
            {"ramp", context.ramp},
            {"campaign_speed_mul", context.campaignSpeedMul},
            {"boss_stat_mul", context.bossStatMul},
            {"player_level", context.playerLevel},
            {"roster_cp", context.rosterCP}};
}

}  // namespace

// Without a player the result is an empty object, so a reader can tell "no player" from "owns
// nothing". The analytics body makes no such difference and writes zeros.
Value ResourceSnapshot() {
    const auto player = GameServices::Player();
    if (!player) return Value::Object({});
    std::vector<Value::Field> fields{{"gold", player->gold}, {"gems", player->gems}, {"energy", player->energy}};
    for (const auto& [field, category] : kMaterials)
        fields.push_back({field, player->GetItemCount(ToString(category))});
    return Value::Object(fields);
}

// Builds the detailed form, with rows per unit that the event does not have. Time and resources
// are those of the call: a victory that is held back and published later keeps the moment when its
// wave was cleared.
Value BalanceRecord::BuildRecord(std::string_view result) const {
    const FinalState end = FinalStateOf(*this);
    const std::string& hardRevision = context.hardCampaignBalanceRevision;
    // "hpLeftPct" is a fraction here but a whole percentage in the event: 100 of 300 health gives
    // about 0.333 here and 33 there. "enemiesTotal" counts the enemies of the waves registered so
    // far, not of waves still to come.
    return Value::Object({{"v", kLineVersion},
                          {"rec", "battle"},
                          {"t", Clock::UtcNow().ToIso()},
                          {"balanceRev", BalanceRevision},
                          {"balanceSchema", BalanceSchemaVersion},
                          {"campaignBalanceRevision", OnlyIf(context.IsCampaign(), CampaignBalanceRevision)},
                          {"hardCampaignBalanceRevision", OnlyIf(!hardRevision.empty(), hardRevision)},
                          {"bossBalanceRevision", OnlyIf(context.IsBoss(), BossBalanceRevision)},
                          {"appVersion", Device::AppVersion()},
                          {"mode", context.mode},
                          {"difficultyTier", context.DifficultyTier()},
                          {"difficultyContractVersion", ContentDifficultyTierContract::ContractVersion},
                          {"levelCap", kPlayerLevelCap},
                          {"xpCurveVersion", context.xpCurveVersion},
                          {"chapter", context.chapter},
                          {"stage", context.stage},
                          {"bossId", context.bossId},
                          {"bossStage", context.bossStage},
                          {"bossBalanceChapter", context.bossBalanceChapter},
                          {"dungeonBalanceRevision", DungeonBalanceRevision},
                          {"dungeonWeekIndex", context.dungeonWeekIndex},
                          {"bossElementGroup", context.bossElementGroup},
                          {"knobs", Knobs(context)},
                          {"playerLevel", context.playerLevel},
                          {"rosterCP", context.rosterCP},
                          {"result", result},
                          {"hpLeftPct", end.health / end.maxHealth},
                          {"heroDeaths", tally.heroDeaths},
                          {"shieldAbsorbed", tally.shieldAbsorbed},
                          {"enemiesKilled", tally.enemiesKilled},
                          {"enemiesTotal", Count(tally.enemies)},
                          {"turns", tally.turns},
                          {"playerTurns", tally.playerTurns},
                          {"enemyTurns", tally.enemyTurns},
                          {"waves", tally.waves},
                          {"campaignPressureActive", end.pressureStacks > 0},
                          {"campaignPressureMaxStack", end.pressureStacks},
                          {"enemySpeedMin", tally.EnemySpeedMin()},
                          {"enemySpeedAvg", tally.EnemySpeedAverage()},
                          {"enemySpeedMax", tally.EnemySpeedMax()},
                          {"durSec", end.seconds},
                          {"energyCost", context.energyCost},
                          {"res", ResourceSnapshot()},
                          {"autoAtEnd", end.autoBattle},
                          {"manualCasts", tally.manualCasts},
                          {"autoCasts", tally.autoCasts},
                          {"speedMultiplier", end.speed},
                          {"speedMax", speedMax},
                          {"speedChanges", speedChanges},
                          {"ctxMissing", context.ctxMissing},
                          {"party", Value::Array(party.builds)},
                          {"partyRuntime", Value::Array(party.fielded)},
                          {"enemies", Value::Array(tally.enemies)},
                          {"perUnit", tally.PerUnit()},
                          {"skillUse", tally.SkillUse()}});
}

// Starts from the context fields and merges the rest in steps. The merged groups share no key, so
// their order does not decide any value; a new key has to keep it that way.
EventBody BalanceRecord::BuildAnalyticsBody(std::string_view result) const {
    const FinalState end = FinalStateOf(*this);
    EventBody body = ContextFields(context);
    // Structured lists are turned into text here, so each one fills a single field of the event.
    // The same tally and party lists stay nested in the log line.
    body.Merge({{"party_cp", party.cpSum},
                {"party", Join(party.summaries, "|")},
                {"party_build_v2", Value::Array(party.builds).Text()},
                {"party_runtime_v1", Value::Array(party.fielded).Text()},
                {"enemy_build_v1", Value::Array(tally.enemies).Text()},
                {"skill_use_v1", tally.SkillUse().Text()},
                {"party_elems", Join(party.elements, "|")},
                {"ctr_heroes", party.counterHeroes},
                {"result", result},
                {"hp_left_pct", RoundToInt(end.health * 100 / end.maxHealth)},
                {"hero_deaths", tally.heroDeaths},
                {"shield_absorbed", tally.shieldAbsorbed},
                {"enemies_killed", tally.enemiesKilled},
                {"enemies_total", Count(tally.enemies)},
                {"turns", tally.turns},
                {"player_turns", tally.playerTurns},
                {"enemy_turns", tally.enemyTurns},
                {"waves", tally.waves},
                {"campaign_pressure_active", end.pressureStacks > 0},
                {"campaign_pressure_max_stack", end.pressureStacks},
                {"enemy_speed_min", tally.EnemySpeedMin()},
                {"enemy_speed_avg", tally.EnemySpeedAverage()},
                {"enemy_speed_max", tally.EnemySpeedMax()},
                {"dur_sec", end.seconds},
                {"energy_cost", context.energyCost}});
    // The player may be missing, and then each material is still written, as 0, so the set of
    // fields does not depend on it.
    const auto player = GameServices::Player();
    for (const auto& [field, category] : kMaterials)
        body.Set(field, player ? player->GetItemCount(ToString(category)) : 0);
    body.Merge({{"auto", end.autoBattle},
                {"manual_casts", tally.manualCasts},
                {"auto_casts", tally.autoCasts},
                {"speed_multiplier", end.speed},
                {"speed_max", speedMax},
                {"speed_changes", speedChanges},
                {"ctx_missing", context.ctxMissing},
                {"is_editor", false}});
    return body.Merge(ModeRevision());
}

// Gives at most one label, with campaign tested first. For other modes the body is empty and
// merging it adds nothing. The fault event uses this too, whereas the log line writes both keys
// and leaves the one that does not apply without a label.
EventBody BalanceRecord::ModeRevision() const {
    if (context.IsCampaign()) return {{"campaign_balance_rev", CampaignBalanceRevision}};
    if (context.IsBoss()) return {{"boss_balance_rev", BossBalanceRevision}};
    return {};
}

}  // namespace qv
