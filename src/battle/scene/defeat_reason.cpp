/*
 * Picks one piece of advice for a lost battle and reports the figures behind it. BattleStarted and
 * NoteAction fill a single record of the latest battle. Resolve translates the selected stage into
 * the story stage whose balance it borrows and hands that to Diagnose, which stops at the first
 * reason that fits. AppendTelemetry reads the same record and the enemies' health afresh, so it
 * has to run before the next BattleStarted resets the record, and with the Result from Resolve,
 * which carries the balance stage.
 */
#include "battle/scene/defeat_reason.h"

#include <algorithm>
#include <optional>

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/json.h"
#include "base/log.h"
#include "base/math.h"
#include "base/strings.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/owned_hero.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/gear_upgrade_manager.h"
#include "economy/sweep_manager.h"
#include "heroes/hero_collection_screen.h"
#include "prep/battle_choice.h"
#include "prep/sweep_dialog.h"

namespace qv {
namespace {

using Result = DefeatReason::Result;

constexpr int kFullSquad = 3;
constexpr int kActionsBeforeSkillAdvice = 4;
// In percent, the unit that PowerGap returns; kCloseCallHealth below is a fraction.
constexpr int kSmallestGapWorthTelling = 8;
constexpr float kCloseCallHealth = 0.3f;

// Of the battle that started last.
struct {
    int specialCasts = 0;
    int totalActions = 0;
    // A copy taken at the start, so a later change of the selection does not alter the diagnosis.
    // Empty until a battle has started.
    std::vector<OwnedHero> party;
} fight;

// What Diagnose judges. The profile is borrowed from the pointer that Resolve holds, so nothing
// that outlives Resolve, such as a Result's action, may keep it. For campaign-like battles chapter
// and stage are the balance numbers, which can differ from the presented id.
struct Defeat {
    const PlayerProfile* profile = nullptr;
    int chapter = 0;
    int stage = 0;
    // The stage that the player selected; empty when no chapter or stage is selected.
    std::string presentedStageId = {};
    bool campaignLike = false;
    // Set only for campaign stage 1-10 itself, not for another stage that borrows its balance.
    bool chapterOneWall = false;
};

// The pointers lead into the hero definitions and the player's profile, so this is for use within
// one diagnosis and not for keeping.
struct GearUpgrade {
    const HeroData* hero;
    const OwnedGearData* gear;
    GearSlot slot;
    int nextLevel, gain, cost;
};

std::string StageId(int chapter, int stage) { return fmt::format("{}-{}", chapter, stage); }

// A battle without a type counts as campaign.
bool IsCampaign(std::string_view battleType) { return battleType.empty() || EqualsIgnoreCase(battleType, "campaign"); }

bool IsCampaignLike(std::string_view battleType) {
    return IsCampaign(battleType) || EqualsIgnoreCase(battleType, "dungeon");
}

int PartySize() {
    // Before any battle has recorded a party, the current selection stands in for it.
    return static_cast<int>(fight.party.empty() ? CampaignContext::GetSelectedPartyIds().size() : fight.party.size());
}

int OwnedHeroCount(const PlayerProfile* profile) { return profile ? static_cast<int>(profile->ownedHeroes.size()) : 0; }

// The heroes who could have filled the squad: on a faction's stage only those of that faction.
int EligibleHeroCount(const PlayerProfile* profile) {
    const std::optional<HeroFactionGroup> faction = BattleChoice::TryGetFactionRestriction();
    // With no faction restriction every owned hero is eligible; without a profile the count is 0.
    if (!profile || !faction) return OwnedHeroCount(profile);
    return CountIf(HeroDatabase::ResolveOwnedHeroes(*profile),
                   [&](const OwnedHero& hero) { return hero.data->IsFaction(*faction); });
}

// Zero without a profile, which PowerGap takes as unknown.
int PartyPower(const PlayerProfile* profile) { return profile ? PowerModel::ComputePartyCP(fight.party, profile) : 0; }

// A fraction; nothing outside a battle.
std::optional<float> EnemyHpRemaining() {
    const BattleManager* battle = BattleManager::Instance();
    if (!battle || battle->enemyUnits.empty()) return std::nullopt;
    double current = 0;
    double most = 0;
    for (const BattleUnitPtr& enemy : battle->enemyUnits) {
        // Overkill counts as zero, so it cannot hide what the others have left. Enemies at 30 of
        // 100 and -5 of 100 give 30 / 200 = 0.15.
        current += std::max(enemy->currentHP, 0);
        // At least 1 for each enemy, so the division below never meets a zero.
        most += std::max(enemy->maxHP, 1);
    }
    return Clamp01(static_cast<float>(current / most));
}

// The special cases come first: faction chapters, then stages with a hard dungeon anchor, then
// chapters outside the difficulty progression, and last the campaign in its normal or hard form.
// The arguments are balance numbers and serve the two plain formulas; the other branches start
// from the selected chapter's own numbers.
int RecommendedPowerForCurrentContext(int chapter, int stage) {
    const ChapterData* selected = CampaignContext::SelectedChapter();
    const int selectedStage = CampaignContext::SelectedStage() ? CampaignContext::SelectedStage()->stageNumber : stage;
    if (selected && FactionCampaignProgression::IsFactionChapter(selected->chapterNumber)) {
        const int power = FactionCampaignProgression::ComputeRecommendedPower(selected->chapterNumber, selectedStage);
        // A faction stage without a positive figure falls through to the general rules.
        if (power > 0) return power;
    }
    if (const auto anchor = HardDungeonBalance::TryResolveAnchor(selected, selectedStage)) {
        // The anchor names the campaign stage whose strength this dungeon stage matches, so the
        // campaign's formula can be used for it.
        return HardCampaignBalance::ComputeRecommendedPower(anchor->CampaignChapter, anchor->CampaignStage);
    }
    if (!CampaignDifficultyProgression::SupportsChapter(selected))
        return PowerModel::ComputeRecommendedCP(chapter, stage);
    if (!CampaignDifficultyProgression::IsHardActive()) {
        return HardCampaignBalance::ComputeNormalCampaignRecommendedPower(chapter, stage);
    }
    return HardCampaignBalance::ComputeReadinessPower(selected->chapterNumber, selectedStage);
}

// In percent of the recommended power; negative for a squad above it.
std::optional<int> PowerGap(int partyPower, int recommended) {
    // Nothing when either side is unknown. A squad of 80 against 100 gives 20, one of 120 gives
    // -20.
    if (partyPower < 1 || recommended < 1) return std::nullopt;
    return RoundToInt((1 - static_cast<double>(partyPower) / recommended) * 100);
}

// Names the gap when it is known and at least 8 percent, and otherwise mostly gives the caller's
// own line. Stage 1-10 has wording of its own in both cases.
std::string PowerGapLine(const Defeat& defeat, const char* fallback) {
    const auto gap =
        PowerGap(PartyPower(defeat.profile), RecommendedPowerForCurrentContext(defeat.chapter, defeat.stage));
    if (!gap) return fallback;
    // Squads at or above the recommended power land here too, since their gap is zero or negative.
    if (*gap < kSmallestGapWorthTelling) {
        return defeat.chapterOneWall ? "Stage 1-10 is a boss gear check - one upgrade can tip it." : fallback;
    }
    if (!defeat.chapterOneWall) return fmt::format("Your squad is about {}% below what this stage expects.", *gap);
    return fmt::format("Stage 1-10 is a boss gear check - your squad is about {}% below its target.", *gap);
}

GearUpgrade NextLevelOf(const HeroData& hero, const OwnedGearData& gear, GearSlot slot) {
    using namespace GearUpgradeManager;
    // Gear at the top level gets its own level back as the next one, and so a gain of 0.
    const int nextLevel = std::min(gear.level + 1, MAX_GEAR_LEVEL);
    // The gain adds up both stats: a primary value going from 40 to 44 and a secondary one from 10
    // to 11 make 5.
    int gain = GetEffectiveValueAtLevel(gear, gear.primaryValue, nextLevel) - GetEffectivePrimaryValue(gear);
    if (gear.hasSecondaryStat) {
        gain += GetEffectiveValueAtLevel(gear, gear.secondaryValue, nextLevel) - GetEffectiveSecondaryValue(gear);
    }
    return {&hero, &gear, slot, nextLevel, gain, GetGoldCost(gear)};
}

// The largest gain, and of equal ones the cheapest.
std::optional<GearUpgrade> TryFindAffordablePartyUpgrade(const PlayerProfile& profile) {
    std::optional<GearUpgrade> best;
    // Only heroes who fought are looked at, so the advice concerns the squad that lost.
    for (const OwnedHero& member : fight.party) {
        const HeroData* hero = member.data;
        if (!hero) continue;
        // A record may carry either of the hero's two names, in any case.
        const auto equipment = std::ranges::find_if(profile.heroEquipment, [hero](const HeroEquipment& record) {
            return EqualsIgnoreCase(record.heroId, hero->name) || EqualsIgnoreCase(record.heroId, hero->heroName);
        });
        if (equipment == profile.heroEquipment.end()) continue;
        for (const GearSlot slot : kGearSlots) {
            const OwnedGearData* gear = profile.GetGearByInstanceId(equipment->GetInstanceIdForSlot(slot));
            // Artifacts are left out, as are empty slots and gear whose next level the player
            // cannot pay for now.
            if (slot == GearSlot::Artifact || !gear || !GearUpgradeManager::CanAfford(profile, *gear)) continue;
            const GearUpgrade next = NextLevelOf(*hero, *gear, slot);
            // Of a gain of 5 for 300 gold, 5 for 200 and 4 for 50, the second wins. A full tie
            // keeps the one found first.
            if (!best || next.gain > best->gain || (next.gain == best->gain && next.cost < best->cost)) best = next;
        }
    }
    return best;
}

void OpenPartyGearUpgrade(const std::string& heroName, const std::string& gearInstanceId, const std::string& stageId) {
    // This runs when the player accepts the advice, perhaps long after the diagnosis, so the
    // profile is fetched anew.
    const auto profile = GameServices::Player();
    if (!profile || heroName.empty() || gearInstanceId.empty()) return;
    // Queued before the scene changes, so that the request is waiting when the hero collection
    // opens.
    HeroCollectionScreen::QueueDefeatRescueUpgrade(profile->playerId, heroName, gearInstanceId, stageId);
    SceneLoader::GoToHeroCollection();
}

Result UpgradeGear(const Defeat& defeat, const GearUpgrade& upgrade) {
    const std::string& heroName = upgrade.hero->heroName;
    // The stage that the player saw, not the one whose balance it borrows. The balance numbers
    // serve only when no stage was selected.
    const std::string stageId = OrElse(defeat.presentedStageId, StageId(defeat.chapter, defeat.stage));
    return {
        .code = "gear_affordable",
        .line = PowerGapLine(defeat, "You can afford a gear upgrade right now."),
        .cardTitle = fmt::format("Upgrade {}'s {}", heroName, ToString(upgrade.slot)),
        .cardSub = fmt::format("Level {} > {}  -  {} Gold{}", upgrade.gear->level, upgrade.nextLevel,
                               Grouped(upgrade.cost), defeat.chapterOneWall ? "  -  then retry 1-10" : ""),
        .cta = DefeatCta::UpgradeGear,
        .action = [heroName, id = upgrade.gear->instanceId, stageId] { OpenPartyGearUpgrade(heroName, id, stageId); },
        .destination = "hero_collection_gear_upgrade",
        .targetStageId = stageId,
        .targetHeroName = heroName,
        .targetGearSlot = ToString(upgrade.slot),
        .targetGearLevel = upgrade.nextLevel,
        .upgradeCostGold = upgrade.cost,
        .upgradeStatGain = upgrade.gain};
}

// The selected chapter's last stage that can be swept now.
const StageData* FindSweepTarget(const PlayerProfile& profile) {
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    // Dungeon chapters are never offered for a sweep.
    if (!chapter || DungeonWeeklyRotation::IsDungeonChapter(chapter)) return nullptr;
    // If not even one sweep is affordable, there is no need to look at the stages.
    if (SweepManager::MaxAffordableCount(profile, chapter->chapterNumber) < 1) return nullptr;
    // Searched from the end, so the latest stage that qualifies wins; null entries are passed
    // over.
    const auto found = std::find_if(chapter->stages.rbegin(), chapter->stages.rend(), [&](const StageData* stage) {
        return stage && SweepManager::CanSweep(chapter->chapterNumber, stage->stageNumber, profile);
    });
    return found == chapter->stages.rend() ? nullptr : *found;
}

// Call it only with a stage from FindSweepTarget: that guarantees the selected chapter, which is
// dereferenced here without a check.
Result Sweep(const Defeat& defeat, const StageData* stage) {
    const int chapter = CampaignContext::SelectedChapter()->chapterNumber;
    const std::string target = StageId(chapter, stage->stageNumber);
    return {.code = "underpowered_sweep",
            .line = PowerGapLine(defeat, "This stage expects a stronger squad."),
            .cardTitle = "Sweep " + target + " for Gold & XP",
            .cardSub = defeat.chapterOneWall ? "Instant rewards  -  then retry 1-10"
                                             : "Instant rewards  -  then retry this stage",
            .cta = DefeatCta::Sweep,
            .action = [stage, chapter] { SweepDialog::Show(stage, chapter, stage->stageNumber); },
            .destination = "sweep_dialog",
            .targetStageId = target};
}

Result EditSquad(std::string code, std::string line, std::string advice) {
    return {.code = std::move(code),
            .line = std::move(line),
            .cardTitle = "Edit Squad",
            .cardSub = std::move(advice),
            .cta = DefeatCta::EditSquad,
            .action = &SceneLoader::GoToHeroSelect,
            .destination = "hero_select"};
}

// The first reason that applies.
Result Diagnose(const Defeat& defeat) {
    const PlayerProfile* profile = defeat.profile;
    // Compares balance numbers, so a stage elsewhere that borrows the balance of 2-10 matches as
    // well. Other kinds of battle never match.
    const auto isAt = [&](int chapter, int stage) {
        return defeat.campaignLike && defeat.chapter == chapter && defeat.stage == stage;
    };
    const int partySize = PartySize();
    // A player with two eligible heroes has a full squad at two and is not told to bring a third.
    const int fullSize = std::min(EligibleHeroCount(profile), kFullSquad);

    if (isAt(1, 3) && profile && !profile->OwnsHero("Dedadev")) {
        // Only code and line are given, so the result keeps its defaults: no card, and a plain
        // retry.
        return {"recruit_dedadev", "Dedadev is waiting on the other side of this fight."};
    }
    // Ahead of the general check below, which would otherwise answer for this stage with its less
    // specific line.
    if (isAt(2, 10) && partySize < fullSize) {
        return EditSquad("frostspire_squad", "Frostspire punishes a short squad.", "Bring your strongest full team");
    }
    // A size of zero means that no party is known, so it is not reported as a short squad.
    if (partySize > 0 && partySize < fullSize) {
        return EditSquad("party_incomplete", fmt::format("You fought with {} of your {} heroes.", partySize, fullSize),
                         "An empty slot is free power");
    }
    // A squad that fell after three basic attacks had little chance to use a special, so this
    // needs at least four actions.
    if (fight.specialCasts == 0 && fight.totalActions >= kActionsBeforeSkillAdvice) {
        return {"no_special_skills", "You only used basic attacks - your specials hit up to 80% harder."};
    }
    // An upgrade goes before a sweep, as it can be bought at once while a sweep only earns toward
    // one.
    if (defeat.campaignLike && profile) {
        if (const auto upgrade = TryFindAffordablePartyUpgrade(*profile)) return UpgradeGear(defeat, *upgrade);
        if (const StageData* stage = FindSweepTarget(*profile)) return Sweep(defeat, stage);
    }
    if (const auto left = EnemyHpRemaining(); left && *left <= kCloseCallHealth) {
        return {"so_close", fmt::format("So close - the enemies were down to {} health.", Percent(*left))};
    }
    return {"retry", "These enemies hit harder than the last ones."};
}

bool IsFirstClearPending(const PlayerProfile& profile, const Result& result, std::string_view presentedStageId) {
    using namespace CampaignDifficultyProgression;
    // In hard mode a stage has a separate record under its tier's key, so clearing the normal
    // version does not count as clearing this one.
    const bool hard = SupportsChapter(CampaignContext::SelectedChapter()) && IsHardActive() &&
                      IsCanonicalChapterStage(result.balanceChapter, result.balanceStage);
    const std::string key = hard ? GetStageKey(ContentDifficultyTier::Tier2, result.balanceChapter, result.balanceStage)
                                 : std::string(presentedStageId);
    // Either a clear or a star settles it. An empty key, from a battle with no presented stage, is
    // never pending.
    return !key.empty() && !profile.IsStageCleared(key) && profile.GetStarsForStage(key) < 1;
}

}  // namespace

void DefeatReason::BattleStarted(const std::vector<OwnedHero>& party) {
    // The counters restart with each battle; left over, an earlier fight's specials would suppress
    // the advice on skills.
    fight.specialCasts = 0;
    fight.totalActions = 0;
    fight.party = party;
}

void DefeatReason::NoteAction(const SkillData& skill) {
    ++fight.totalActions;
    if (skill.skillType != SkillType::BasicAttack) ++fight.specialCasts;
}

Result DefeatReason::Resolve(int chapterNum, int stageNum, std::string_view battleType) {
    const auto profile = GameServices::Player();
    Defeat defeat{
        .profile = profile.get(), .chapter = chapterNum, .stage = stageNum, .campaignLike = IsCampaignLike(battleType)};
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    // Without a selection the numbers passed in stand as they are.
    if (chapter && stage) {
        defeat.presentedStageId = StageId(chapter->chapterNumber, stage->stageNumber);
        // Campaign and dungeon stages may borrow the balance of another story stage, and the power
        // formulas need that one's numbers.
        if (defeat.campaignLike) {
            defeat.chapter = stage->ResolveBalanceChapterNumber(chapter->GameplayChapterNumber());
            defeat.stage = stage->BalanceStageNumber();
        }
    }
    // With no stage selected, balance 1-10 is taken to be the real 1-10.
    defeat.chapterOneWall = defeat.chapter == 1 && defeat.stage == 10 && IsCampaign(battleType) &&
                            OrElse(defeat.presentedStageId, "1-10") == "1-10";

    Result result = Diagnose(defeat);
    // Diagnose leaves these at 0; AppendTelemetry depends on them for the recommended power.
    result.balanceChapter = defeat.chapter;
    result.balanceStage = defeat.stage;
    return result;
}

void DefeatReason::AppendTelemetry(Json& fields, const Result& result, const PlayerProfile* profile,
                                   std::string_view presentedStageId, std::string_view battleType) {
    const int chapter = result.balanceChapter;
    const int stage = result.balanceStage;
    const auto hpLeft = EnemyHpRemaining();
    // Other kinds of battle have no recommended power; the 0 makes PowerGap return nothing.
    const int recommended = IsCampaignLike(battleType) ? RecommendedPowerForCurrentContext(chapter, stage) : 0;
    const int partyPower = PartyPower(profile);
    const auto gap = PowerGap(partyPower, recommended);

    fields.Set("diagnosis_version", 2);
    fields.Set("action_destination", result.destination);
    fields.Set("balance_chapter", chapter);
    fields.Set("balance_stage", stage);
    fields.Set("is_boss_stage", stage == 10);
    fields.Set("is_chapter_one_wall",
               chapter == 1 && stage == 10 && presentedStageId == "1-10" && EqualsIgnoreCase(battleType, "campaign"));
    fields.Set("total_actions", fight.totalActions);
    fields.Set("special_casts", fight.specialCasts);
    // -1 stands for no enemies to measure, which keeps it apart from a true 0. A fraction of 0.256
    // is sent as 26.
    fields.Set("enemy_hp_remaining_pct", hpLeft ? RoundToInt(100 * *hpLeft) : -1);
    fields.Set("owned_hero_count", OwnedHeroCount(profile));
    fields.Set("selected_party_size", PartySize());
    fields.Set("recommended_power", recommended);
    fields.Set("party_power", partyPower);
    // A squad above the recommended power is sent as 0, and -1 means that the gap is unknown.
    fields.Set("power_gap_pct", gap ? std::max(*gap, 0) : -1);
    fields.Set("first_clear_pending",
               IsCampaign(battleType) && profile && IsFirstClearPending(*profile, result, presentedStageId));
    // The target fields are present only when the advice has such a target, so a plain retry sends
    // none of them.
    if (!result.targetStageId.empty()) fields.Set("target_stage_id", result.targetStageId);
    if (!result.targetHeroName.empty()) fields.Set("target_hero_name", result.targetHeroName);
    if (!result.targetGearSlot.empty()) fields.Set("target_gear_slot", result.targetGearSlot);
    if (result.targetGearLevel > 0) fields.Set("target_gear_level", result.targetGearLevel);
    if (result.upgradeCostGold > 0) fields.Set("upgrade_cost_gold", result.upgradeCostGold);
    if (result.upgradeStatGain > 0) fields.Set("upgrade_stat_gain", result.upgradeStatGain);
}

}  // namespace qv
