/*
 * Settles which balance rules apply to a chosen stage, fills an EnemyBudget with them, lets the
 * budget compute a wave's units and then reshapes those units if the stage is in a dungeon. The
 * constructor fixes the combat stage, the party size, the overpower rhythm and the week's element;
 * building a wave only reads them, so waves can be built in any order and more than once. Setting
 * another authority id later changes neither the element nor the week. Relic boss fights take a
 * separate path, which builds its waves straight from the boss's definition and its background
 * chapter.
 */
#include "battle/rules/enemy_wave_builder.h"

#include "base/clock.h"
#include "base/collections.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/rules/enemy_budget.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/stage_position.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/owned_hero.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/rules/gear_upgrade_rules.h"
#include "economy/rules/leader_ability_upgrade_rules.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

namespace Dungeon = DungeonWeeklyRotation;
namespace Factions = FactionCampaignProgression;

// Stands in for an empty party, so that a budget is never worked out for zero heroes.
constexpr int kFullParty = 3;
// The speed used to probe the rhythm's blend before the real enemies are known.
constexpr int kTypicalEnemySpeed = 95;
// A fraction, so 10 means +1000%: a speed of 100 can reach 1100 at most.
constexpr float kMaxGearBonus = 10;

int PartySize(const std::vector<OwnedHero>& party) { return party.empty() ? kFullParty : Count(party); }

// The floor of 1 keeps a small stat from vanishing: 3 times 0.1 is 0.3, which rounds to 0 and
// comes out as 1.
int Scaled(int stat, float multiplier) { return std::max(1, RoundToInt(multiplier * stat)); }

// Sets current health to the new maximum as well, so it suits only a unit that has not fought yet.
void ScaleHealth(BattleUnit& unit, float multiplier) { unit.currentHP = unit.maxHP = Scaled(unit.maxHP, multiplier); }

// The tier flag alone is not enough: a chapter without hard support is played on its normal
// balance even with the flag set.
bool IsHardCampaign(const StageChoice& choice) {
    return choice.hardTier && CampaignDifficultyProgression::SupportsChapter(choice.chapter);
}

// Null for an ordinary stage, and also when the choice lacks a chapter or a stage. The constructor
// then falls back to the chosen stage itself.
const StageData* AscendantEncounterStage(const StageChoice& choice) {
    if (!choice.chapter || !choice.stage) return nullptr;
    return Factions::ResolveAscendantEncounterStage(choice.chapter->chapterNumber, choice.stage->stageNumber);
}

// The boss's element and week: the approved id's, else the week of the selection or of now.
std::optional<Dungeon::EncounterSnapshot> DungeonEncounter(const StageChoice& choice) {
    // Tested before the approved id, so that the id of a stage without a boss gives no encounter.
    if (!Dungeon::IsDungeonBossStage(choice.chapter, choice.stage)) return std::nullopt;
    if (auto approved = Dungeon::TryGetAuthoritySnapshot(choice.authorityStageId)) return approved;
    return Dungeon::TryGetEncounterSnapshot(choice.chapter, choice.stage, Clock::UtcNow());
}

// Every enemy of a dungeon wears the week's element: the boss's where there is one.
Element DungeonElement(const StageChoice& choice, const std::optional<Element>& bossElement) {
    if (bossElement) return *bossElement;
    if (const auto approved = Dungeon::TryGetAuthoritySnapshot(choice.authorityStageId)) return approved->element;
    // Read once, so that both lookups below fall in the same week even if the reset passes between
    // them.
    const DateTime now = Clock::UtcNow();
    return Dungeon::TryGetBossElement(choice.chapter, choice.stage, now).value_or(Dungeon::GetElement(now));
}

// Searches by gameplay number, which need not match a stage's place in the list. Empty slots are
// skipped, and the first match wins.
const StageData* StageNumbered(const ChapterData& chapter, int gameplayStage) {
    for (const StageData* stage : chapter.stages) {
        if (stage && stage->GameplayStageNumber() == gameplayStage) return stage;
    }
    return nullptr;
}

// Walks the story chapters because an id carries the gameplay chapter number, while LoadStory
// takes the chapter's own number.
std::optional<StageChoice> StoryStage(std::string_view stageId) {
    const std::optional<StagePosition> position = StagePosition::Parse(stageId);
    if (!position) return std::nullopt;
    for (int number = CampaignDifficultyProgression::FirstChapter; number <= CampaignDifficultyProgression::LastChapter;
         ++number) {
        const ChapterData* chapter = ChapterData::LoadStory(number);
        if (!chapter || chapter->GameplayChapterNumber() != position->chapter) continue;
        const StageData* stage = StageNumbered(*chapter, position->stage);
        // The first chapter with the right number decides: if it lacks the stage, the search ends
        // with nothing instead of trying later chapters.
        return stage ? std::optional(StageChoice{chapter, stage, false, std::string(stageId)}) : std::nullopt;
    }
    return std::nullopt;
}

// Moves the budget to the numbers of another campaign stage. The authored enemies and every other
// setting stay as they are.
void Anchor(EnemyBudget& budget, ContentBalanceAnchor anchor) {
    budget.chapter = anchor.CampaignChapter;
    budget.stage = anchor.CampaignStage;
}

// Needs a choice with a stage. Without an anchor the budget keeps the chapter and stage that
// BuildEnemyUnitsForWave gave it, and in chapters that HardDungeonBalance does not support the
// pressure stays at 1.
void BalanceAsDungeon(EnemyBudget& budget, const StageChoice& choice, Element element) {
    const int stageNumber = choice.stage->stageNumber;
    if (const auto anchor = HardDungeonBalance::TryResolveAnchor(choice.chapter, stageNumber)) Anchor(budget, *anchor);
    budget.hardBalance = Dungeon::UsesHardCampaignBalance(choice.chapter);
    budget.dungeonStrength = Dungeon::EnemyStrengthMultiplierForStage(choice.chapter, choice.stage);
    if (HardDungeonBalance::SupportsChapter(choice.chapter)) {
        budget.dungeonPressure = HardDungeonBalance::EncounterPressureMultiplier(stageNumber, element);
    }
}

// Covers story and faction chapters alike. The chosen tier is settled first, and an ascendant
// stage then overrides part of it.
void BalanceAsCampaign(EnemyBudget& budget, const StageChoice& choice) {
    const int chapterNumber = choice.chapter->chapterNumber;
    budget.plainCampaign = true;
    budget.hardBalance = IsHardCampaign(choice);
    budget.normalMainCampaign = !budget.hardBalance && !Factions::IsFactionChapter(chapterNumber);
    if (!AscendantEncounterStage(choice)) return;

    // An ascendant stage takes the hard balance whatever the tier. Its enemies come from the
    // borrowed stage, but its shape and anchor are looked up under its own chapter and stage
    // numbers.
    budget.hardBalance = true;
    budget.ascendantShape = Factions::ResolveAscendantEncounterShape(chapterNumber, choice.stage->stageNumber);
    if (const auto found = Factions::TryResolveBalanceAnchor(chapterNumber, choice.stage->stageNumber)) {
        Anchor(budget, found->anchor);
    }
}

int SpeedWithGear(const OwnedHero& hero, const PlayerProfile* profile) {
    const int speed =
        hero.data->GetSpeed(Clamp(hero.level, 1, HeroData::kMaxLevel), Clamp(hero.stars, 1, HeroData::MAX_STARS));
    // Without a profile there is no gear to look up, and the hero keeps the bare speed of its
    // level and stars.
    const float bonus = profile ? GearUpgradeManager::GetEquippedPercentBonuses(*profile, hero.data->name).spdPct : 0;
    // Finiteness is tested first because clamping does not reliably remove a NaN. A speed of 100
    // with a bonus of 0.25 gives 125.
    return Scaled(speed, 1 + (std::isfinite(bonus) ? Clamp(bonus, 0.0f, kMaxGearBonus) : 0.0f));
}

// On the chapter's plain balance, with no dungeon, hard or faction rules.
BattleUnits BuildAddWaveFromStage(const ChapterData& chapter, int stageNumber, int partySize) {
    // A number past the end uses the last stage, so a high boss stage still finds adds.
    const StageData* stage = chapter.StageAt(Clamp(stageNumber, 1, Count(chapter.stages)));
    if (!stage) return {};
    const EnemyBudget budget{
        .chapter = chapter.chapterNumber, .stage = stage->BalanceStageNumber(), .partySize = partySize};
    return budget.BuildWave(*stage, 0);
}

// Takes one wave from the stage with the boss's number and one from the next: boss stage 3 draws
// on stages 3 and 4. If one of them has no enemies, the other supplies both waves.
std::vector<BattleUnits> BuildBossAddWaves(const BossDefinition& boss, int bossStage, int partySize) {
    if (!boss.backgroundChapter) return {};
    const auto build = [&](int offset) {
        // Saturating, so that the largest possible boss stage does not overflow when 1 is added.
        return BuildAddWaveFromStage(*boss.backgroundChapter, SaturatingAdd(bossStage, offset), partySize);
    };
    BattleUnits first = build(0);
    BattleUnits second = build(1);
    // The missing wave is built anew, not copied: the lists hold shared pointers, so a copy would
    // put the same units, with their damage, into both waves.
    if (first.empty()) first = build(1);
    if (second.empty()) second = build(0);
    // Still empty here only if neither stage has enemies; the boss is then fought without adds.
    if (first.empty()) return {};
    return {first, second};
}

// The multiplier raises health, attack and defence but not speed: at 1.5, a base health of 1000
// becomes 1500 while the boss acts at its base speed.
BattleUnitPtr BuildRelicBoss(const BossDefinition& boss, int stage) {
    const float multiplier = boss.GetStatMultiplier(stage);
    auto unit = std::make_shared<BattleUnit>(
        boss.displayName, boss.portrait, boss.battlePrefab, true, RoundToInt(multiplier * boss.baseHP),
        RoundToInt(multiplier * boss.baseAttack), RoundToInt(multiplier * boss.baseDefense), boss.baseSpeed, false);
    unit->enemyElement = boss.element;
    return unit;
}

}  // namespace

StageChoice StageChoice::Selected(std::string authorityStageId) {
    return {CampaignContext::SelectedChapter(), CampaignContext::SelectedStage(),
            CampaignDifficultyProgression::IsHardActive(), std::move(authorityStageId)};
}

// Tries the id's forms from the most specific to the plainest: dungeon, hard, faction, story. A
// form that matches but names no valid stage returns nothing and does not fall through to the
// next.
std::optional<StageChoice> StageChoice::ForBattleStage(std::string_view stageId) {
    if (stageId.starts_with("Dungeon_")) {
        const std::vector<std::string> parts = Split(stageId, '_');
        // "Dungeon_12_4" splits into three parts and means the primary dungeon;
        // "Dungeon_sunkenSun_12_4" splits into four and names its chapter in the second. The stage
        // is the last part in both.
        if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
        const ChapterData* chapter = parts.size() == 3 ? Dungeon::LoadChapter(Dungeon::PrimaryDungeonChapterNumber)
                                                       : Dungeon::LoadChapter(parts[1]);
        const StageData* stage = chapter ? chapter->StageAt(ParseInt(parts.back()).value_or(0)) : nullptr;
        // The stage alone is not enough: the id must also yield a snapshot, from which the
        // constructor later takes the element and week.
        if (!stage || !Dungeon::TryGetAuthoritySnapshot(stageId)) return std::nullopt;
        return StageChoice{chapter, stage, false, std::string(stageId)};
    }
    if (const auto hard = CampaignDifficultyProgression::TryParseHardBattleStageId(stageId)) {
        const ChapterData* chapter = ChapterData::LoadStory(hard->chapter);
        const StageData* stage = chapter ? chapter->StageAt(hard->stage) : nullptr;
        if (!stage || !CampaignDifficultyProgression::SupportsChapter(chapter)) return std::nullopt;
        return StageChoice{chapter, stage, true, std::string(stageId)};
    }
    const std::optional<StagePosition> position = StagePosition::Parse(stageId);
    // Faction ids look just like story ids, so only the chapter number tells them apart, and this
    // test has to precede the story search.
    if (position && Factions::IsFactionChapter(position->chapter)) {
        const ChapterData* chapter = ChapterData::Load(Factions::ChapterAssetPath(position->chapter));
        const StageData* stage = chapter ? StageNumbered(*chapter, position->stage) : nullptr;
        if (!stage || !Factions::IsFactionStage(position->chapter, position->stage)) return std::nullopt;
        return StageChoice{chapter, stage, false, std::string(stageId)};
    }
    return StoryStage(stageId);
}

// _combatStage is initialised from _choice, so _choice must stay declared before it in the class.
EnemyWaveBuilder::EnemyWaveBuilder(StageChoice choice, const std::vector<OwnedHero>& party,
                                   const PlayerProfile* profile)
    : _choice(std::move(choice)), _combatStage(AscendantEncounterStage(_choice)), _playerPartySize(PartySize(party)) {
    if (!_combatStage) _combatStage = _choice.stage;
    ConfigureDungeonOverpowerRhythm(party, profile);
    if (!Dungeon::IsDungeonChapter(_choice.chapter)) return;
    if (const auto encounter = DungeonEncounter(_choice)) {
        _dungeonBossElement = encounter->element;
        _dungeonWeek = encounter->week;
    }
    // Must follow the encounter lookup, because the boss's element, once known, becomes the
    // element of every enemy.
    _dungeonElement = DungeonElement(_choice, _dungeonBossElement);
}

int EnemyWaveBuilder::GetWaveCount() const { return _combatStage ? _combatStage->GetWaveCount() : 0; }

// Returns nothing without a combat stage. Otherwise the budget starts from that stage's own
// balance numbers, which the dungeon or campaign rules may then replace; without a chapter neither
// set applies, and chapter 1 is the default.
BattleUnits EnemyWaveBuilder::BuildEnemyUnitsForWave(int waveIndex) const {
    if (!_combatStage) return {};
    const ChapterData* chapter = _choice.chapter;
    const bool dungeon = Dungeon::IsDungeonChapter(chapter);
    EnemyBudget budget{
        .chapter = _combatStage->ResolveBalanceChapterNumber(chapter ? chapter->GameplayChapterNumber() : 1),
        .stage = _combatStage->BalanceStageNumber(),
        .partySize = _playerPartySize,
        .campaignSpeedScaling = chapter != nullptr};
    if (dungeon) {
        BalanceAsDungeon(budget, _choice, _dungeonElement);
    } else if (chapter) {
        BalanceAsCampaign(budget, _choice);
    }

    const BattleUnits enemies = budget.BuildWave(*_combatStage, waveIndex);
    for (const BattleUnitPtr& enemy : enemies) {
        // Comes after the budget because it multiplies or replaces finished numbers.
        if (dungeon) ShapeForDungeon(*enemy, waveIndex);
        // Asks about the chosen tier, so a balance made hard only by an ascendant stage does not
        // switch this on.
        enemy->useHardCampaignPresentation = enemy->isBoss && IsHardCampaign(_choice);
    }
    return enemies;
}

// The order matters: the rhythm works on the budget's speed, and the final stage's rules then
// overwrite or cap the result.
void EnemyWaveBuilder::ShapeForDungeon(BattleUnit& enemy, int waveIndex) const {
    const ChapterData* chapter = _choice.chapter;
    enemy.enemyElement = _dungeonElement;
    if (_rhythm.blend > 0) {
        // Resolved again for each enemy, because the constructor kept only the blend for a typical
        // speed.
        const auto rhythm = Dungeon::ResolveOverpowerRhythm(_rhythm.partyRatio, _rhythm.fastestPartySpeed, enemy.speed);
        enemy.attack = Scaled(enemy.attack, rhythm.attackMultiplier);
        enemy.speed = rhythm.enemySpeed;
    }
    // Applies to the whole boss wave, not just the boss, and discards any speed from the rhythm.
    if (Dungeon::IsFinalStageBossWave(chapter, _combatStage, waveIndex)) enemy.speed = Dungeon::FinalStageBossSpeed;
    if (Dungeon::IsFinalStagePreBossWave(chapter, _combatStage, waveIndex)) {
        ScaleHealth(enemy, Dungeon::FinalStagePreBossHealthMultiplier(waveIndex));
        enemy.attack = Scaled(enemy.attack, Dungeon::FinalStagePreBossAttackMultiplier(waveIndex));
        // A cap, not a fixed value: enemies that are already slower keep their speed.
        enemy.speed = std::min(enemy.speed, Dungeon::FinalStagePreBossSpeedCap);
    }
    if (enemy.isBoss && Dungeon::IsDungeonBossStage(chapter, _combatStage) &&
        Dungeon::IsPrimaryDungeonChapter(chapter)) {
        ScaleHealth(enemy, Dungeon::BossHealthMultiplierForStage(_combatStage));
    }
}

// Every early return leaves the blend at 0, which ShapeForDungeon reads as no rhythm at all.
void EnemyWaveBuilder::ConfigureDungeonOverpowerRhythm(const std::vector<OwnedHero>& party,
                                                       const PlayerProfile* profile) {
    const StageData* stage = _choice.stage;
    if (!Dungeon::IsPrimaryDungeonChapter(_choice.chapter) || !stage || party.empty()) return;
    if (!Dungeon::UsesOverpowerRhythm(stage->stageNumber)) return;

    const int partyPower = PowerModel::ComputePartyCP(party, profile);
    const int balanceChapter = stage->ResolveBalanceChapterNumber(_choice.chapter->GameplayChapterNumber());
    // An authored power takes precedence; a stage without one gets the figure computed for its
    // balance chapter and stage.
    const int recommended = stage->recommendedPower > 0
                                ? stage->recommendedPower
                                : PowerModel::ComputeRecommendedCP(balanceChapter, stage->BalanceStageNumber());
    if (partyPower < 1 || recommended < 1) return;

    // The cast keeps the fraction: a power of 15000 against 10000 gives 1.5, where integer
    // division would give 1.
    _rhythm.partyRatio = static_cast<float>(partyPower) / recommended;
    _rhythm.fastestPartySpeed = ResolveFastestPartyCombatSpeed(party, profile);
    _rhythm.blend =
        Dungeon::ResolveOverpowerRhythm(_rhythm.partyRatio, _rhythm.fastestPartySpeed, kTypicalEnemySpeed).blend;
}

// The first hero with data is the leader, and its bonus reaches only the heroes after it that its
// ability covers. With a leader at speed 100, a bonus of 0.2 and a covered hero at 110, the second
// hero reaches 132 and sets the result.
int EnemyWaveBuilder::ResolveFastestPartyCombatSpeed(const std::vector<OwnedHero>& party,
                                                     const PlayerProfile* profile) {
    const HeroData* leader = nullptr;
    float leaderBonus = 0;
    int fastest = 0;
    for (const OwnedHero& hero : party) {
        if (!hero.data) continue;
        // Worked out before the leader is recorded below, so the leader's own speed goes without
        // its bonus.
        const bool led = leader && leader->leaderAbility.AppliesTo(hero.data);
        fastest = std::max(fastest, Scaled(SpeedWithGear(hero, profile), led ? 1 + leaderBonus : 1.0f));
        if (leader) continue;
        leader = hero.data;
        leaderBonus = LeaderAbilityUpgradeManager::ScaleBonus(
            leader->leaderAbility.speedBonusPct, profile ? profile->GetLeaderAbilityLevel(leader->name) : 1);
    }
    return fastest;
}

// Campaign fights always have campaign pressure; a dungeon has it only on the hard balance. The
// element, week and damage multiplier are added for boss stages alone.
EncounterRules EnemyWaveBuilder::ResolveEncounterRules() const {
    const auto& [chapter, stage, hardTier, authorityStageId] = _choice;
    if (!Dungeon::IsDungeonChapter(chapter)) return {.campaignPressureEnabled = true};

    EncounterRules rules{.campaignPressureEnabled = Dungeon::UsesHardCampaignBalance(chapter)};
    if (!Dungeon::IsDungeonBossStage(chapter, stage)) return rules;
    if (_dungeonBossElement) {
        rules.bossElement = _dungeonBossElement;
        rules.dungeonWeekIndex = _dungeonWeek;
    }
    if (Dungeon::IsPrimaryDungeonChapter(chapter))
        rules.bossDamageMultiplier = Dungeon::BossDamageMultiplierForStage(stage);
    return rules;
}

// The party matters only through its size, which shares out the adds' budget; the boss's own
// numbers depend on the boss stage.
std::vector<BattleUnits> BuildRelicBossWaves(const BossDefinition& boss, int bossStage,
                                             const std::vector<OwnedHero>& party) {
    std::vector<BattleUnits> waves = BuildBossAddWaves(boss, bossStage, PartySize(party));
    waves.push_back({BuildRelicBoss(boss, bossStage)});
    return waves;
}

}  // namespace qv
