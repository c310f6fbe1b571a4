/*
 * Turns the current battle selection into one flat record of balance figures. Capture picks one
 * source, then adds the player's level and roster strength. A campaign or dungeon stage takes the
 * longest way: its flags are worked out in SelectedStage, these help choose the balance
 * coordinates, and the coordinates feed the recommended power and the enemy scaling. Fields that a
 * mode does not fill keep their defaults.
 */
#include "analytics/balance/balance_context.h"

#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "arena/pvp_context.h"
#include "base/clock.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/campaign_enemy_scaling.h"
#include "battle/rules/element_matrix.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/campaign_difficulty_progression.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/content_difficulty_tier_contract.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/power/hard_campaign_balance.h"
#include "core/power/hard_dungeon_balance.h"
#include "core/power/power_model.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_context.h"

namespace qv {
namespace {

constexpr int CHAPTER_BOSS_STAGE = 10;

// A stage of the story, a dungeon or a faction campaign.
struct SelectedStage {
    // References, so the chapter and stage must outlive this. The flags below are initialized in
    // declared order and build on earlier ones: hardDungeon reads dungeon, and hardCampaign reads
    // hasHardTier. Moving a flag above the one it reads would use an unset value.
    const ChapterData& chapter;
    const StageData& stage;
    bool dungeon = DungeonWeeklyRotation::IsDungeonChapter(&chapter);
    bool faction = FactionCampaignProgression::IsFactionChapter(chapter.chapterNumber);
    bool hardDungeon = dungeon && DungeonWeeklyRotation::UsesHardCampaignBalance(&chapter);
    bool hasHardTier = !dungeon && CampaignDifficultyProgression::SupportsChapter(&chapter);
    bool hardCampaign = hasHardTier && CampaignDifficultyProgression::IsHardActive();
};

// The chapter and stage whose numbers the formulas use, which can differ from the authored ones. A
// dungeon's anchor comes first, then the one a faction stage borrows; without either, the stage's
// own coordinates apply.
ContentBalanceAnchor BalanceCoordinates(const SelectedStage& selected) {
    const int stageNumber = selected.stage.stageNumber;
    if (selected.dungeon) {
        if (const auto anchor = HardDungeonBalance::TryResolveAnchor(&selected.chapter, stageNumber)) return *anchor;
    }
    const auto borrowed =
        FactionCampaignProgression::TryResolveBalanceAnchor(selected.chapter.chapterNumber, stageNumber);
    if (selected.faction && borrowed) return borrowed->anchor;
    return {selected.stage.ResolveBalanceChapterNumber(selected.chapter.GameplayChapterNumber()),
            selected.stage.BalanceStageNumber()};
}

// The first match wins. A power authored on the stage beats the two formulas at the end, but not
// the faction or hard calculations. The faction and hard dungeon cases go by the authored stage
// number, not by the balance coordinates.
int RecommendedPower(const SelectedStage& selected, ContentBalanceAnchor balance) {
    const auto [chapter, stage] = balance;
    if (selected.faction) {
        return FactionCampaignProgression::ComputeRecommendedPower(selected.chapter.chapterNumber,
                                                                   selected.stage.stageNumber);
    }
    if (selected.hardDungeon) return HardDungeonBalance::ComputeRecommendedPower(selected.stage.stageNumber);
    if (selected.hardCampaign) return HardCampaignBalance::ComputeRecommendedPower(chapter, stage);
    if (selected.stage.recommendedPower > 0) return selected.stage.recommendedPower;
    return selected.hasHardTier ? HardCampaignBalance::ComputeNormalCampaignRecommendedPower(chapter, stage)
                                : PowerModel::ComputeRecommendedCP(chapter, stage);
}

void CaptureEnemyScaling(BalanceContext& context, const SelectedStage& selected, ContentBalanceAnchor balance) {
    const auto [chapter, stage] = balance;
    // Tier 2 leaves ramp at 1, and tier 1 leaves the revision empty.
    if (context.tier2) {
        context.hardCampaignBalanceRevision = HardCampaignBalance::BalanceRevision;
        context.budgetCP = HardCampaignBalance::ComputeEnemyBudgetCP(chapter, stage);
        context.forMul = HardCampaignBalance::EnemyStrengthMultiplier(chapter, stage);
        context.campaignSpeedMul = HardCampaignBalance::EnemySpeedMultiplier(chapter, stage);
    } else {
        context.budgetCP = PowerModel::ComputeEnemyBudgetCP(chapter, stage);
        context.forMul = CampaignEnemyScaling::For(chapter);
        // The two flags are true and true for the story, true and false for a faction campaign,
        // and false and false for a dungeon.
        context.ramp =
            CampaignEnemyScaling::StageRamp(chapter, stage, !selected.dungeon, !selected.dungeon && !selected.faction);
        context.campaignSpeedMul = CampaignEnemyScaling::EnemySpeedMultiplier(chapter, stage);
    }
}

void CaptureDungeonBoss(BalanceContext& context, const SelectedStage& selected, const BattleManager& manager) {
    const DateTime now = Clock::UtcNow();
    context.bossId = fmt::format("weekly_dungeon_{}", context.stage);
    context.bossStage = context.stage;
    // The running encounter's week and element take precedence; the clock fills in when the battle
    // has none. Both lookups use the same now, so they cannot fall on different sides of a weekly
    // change.
    const int week = manager.ActiveEncounterDungeonWeekIndex();
    context.dungeonWeekIndex = week >= 0 ? week : DungeonWeeklyRotation::GetWeekIndex(now);
    auto element = manager.ActiveEncounterBossElement();
    if (!element) element = DungeonWeeklyRotation::TryGetBossElement(&selected.chapter, &selected.stage, now);
    if (element) context.bossElementGroup = ElementMatrix::GetDisplayName(*element);
}

BalanceContext OfStage(const SelectedStage& selected, const BattleManager& manager) {
    BalanceContext context{.mode = selected.dungeon ? "dungeon" : "campaign",
                           .chapter = selected.chapter.chapterNumber,
                           .stage = selected.stage.stageNumber};
    const ContentBalanceAnchor balance = BalanceCoordinates(selected);
    // Has to be set before CaptureEnemyScaling, which chooses its formulas by it.
    context.tier2 = FactionCampaignProgression::IsAscendantChapter(context.chapter) || selected.hardDungeon ||
                    selected.hardCampaign;
    context.recCP = RecommendedPower(selected, balance);
    CaptureEnemyScaling(context, selected, balance);

    const StageData* borrowed =
        FactionCampaignProgression::ResolveAscendantEncounterStage(context.chapter, context.stage);
    // An ascendant stage counts the waves of the stage it borrows. The result is at least 1,
    // because 0 stands for unknown.
    context.totalWavesExpected = std::max(1, (borrowed ? *borrowed : selected.stage).GetWaveCount());
    // Dungeons and faction campaigns keep a cost of 0 here.
    if (!selected.dungeon && !selected.faction) {
        context.energyCost =
            selected.hardCampaign ? HardCampaignBalance::EnergyCost : EnergyManager::StageCost(context.chapter);
    }

    // Faction chapters count too. Stage 10 of chapter 3 gives chapter_boss_3, and
    // bossBalanceChapter then stays 0, as it is filled for dungeon bosses alone in this function.
    if (!selected.dungeon && context.stage == CHAPTER_BOSS_STAGE) {
        context.bossId = fmt::format("chapter_boss_{}", context.chapter);
        context.bossStage = CHAPTER_BOSS_STAGE;
    } else if (selected.dungeon && DungeonWeeklyRotation::IsDungeonBossStage(&selected.chapter, &selected.stage)) {
        context.bossBalanceChapter = balance.CampaignChapter;
        CaptureDungeonBoss(context, selected, manager);
    }
    return context;
}

BalanceContext OfArena() {
    const auto opponent = PvPContext::Opponent();
    // The opponent's id goes in as a scoped hash, not in plain form; without an opponent bossId is
    // empty.
    return {.mode = "arena",
            .bossId = opponent ? AnalyticsTracker::HashScopedId("balance-arena:", opponent->opponentId) : "",
            .totalWavesExpected = 1};
}

BalanceContext OfRaid() {
    return {.mode = "raid",
            .bossId = RaidContext::Boss() ? RaidContext::Boss()->raidId : "?",
            .tier2 = RaidContext::Difficulty() == RaidDifficulty::Hard,
            .totalWavesExpected = 1};
}

BalanceContext OfBoss(const BossDefinition& boss, int stage) {
    // A boss without a background chapter is recorded with balance chapter 1. The wave count stays
    // 0, meaning unknown.
    return {.mode = "boss",
            .bossId = boss.bossId,
            .bossStage = stage,
            .bossBalanceChapter = boss.backgroundChapter ? boss.backgroundChapter->GameplayChapterNumber() : 1,
            .recCP = PowerModel::ComputeBossRecommendedCP(boss, stage),
            .bossStatMul = boss.GetStatMultiplier(stage),
            .energyCost = boss.energyCost};
}

BalanceContext OfSelection(const BattleManager& manager) {
    // The campaign selection is read last, so one that is still set cannot hide an active match,
    // raid or boss.
    if (PvPContext::IsActiveMatch()) return OfArena();
    if (RaidContext::IsActive()) return OfRaid();
    if (BossContext::IsActive()) return OfBoss(*BossContext::SelectedBoss(), BossContext::SelectedStage());
    const ChapterData* chapter = CampaignContext::SelectedChapter();
    const StageData* stage = CampaignContext::SelectedStage();
    if (chapter && stage) return OfStage({*chapter, *stage}, manager);
    // The mode stays "other" here. With a chapter but no stage the reason is "stage_null".
    return {.ctxMissing = chapter ? "stage_null" : (stage ? "chapter_null" : "chapter_and_stage_null")};
}

}  // namespace

BalanceContext BalanceContext::Capture(const BattleManager& manager) {
    BalanceContext context = OfSelection(manager);
    // Without a player the level and curve version stay 0, while rosterCP is still computed.
    if (const auto player = GameServices::Player()) {
        context.playerLevel = player->playerLevel;
        context.xpCurveVersion = player->xpCurveVersion;
    }
    context.rosterCP = PowerModel::ComputeBestOwnedPartyCP();
    return context;
}

std::string_view BalanceContext::DifficultyTier() const {
    return tier2 ? ContentDifficultyTierContract::Tier2ServerId : ContentDifficultyTierContract::Tier1ServerId;
}

}  // namespace qv
