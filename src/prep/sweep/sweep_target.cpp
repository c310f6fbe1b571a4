/*
 * Answers for a sweep's target what it is called, what it costs and how much the player holds.
 * StageId, Cost and MaxAffordableCount look for a boss first and then read the stage without a
 * check, so a target with neither must not reach them.
 */
#include "prep/sweep/sweep_target.h"

#include "app/game_services.h"
#include "campaign/campaign_difficulty_progression.h"
#include "core/profile/player_profile.h"
#include "economy/rules/sweep_rules.h"
#include "economy/sweep_manager.h"
#include "events/boss/rules/boss_definition.h"

namespace qv {

bool SweepTarget::IsFaction() const { return stage && stage->kind == PreviewedStage::Kind::Faction; }

bool SweepTarget::IsHardCampaignContext() const { return stage && stage->kind == PreviewedStage::Kind::Hard; }

// A target without a boss has a stage.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
std::string SweepTarget::StageId() const {
    if (boss) return SweepRules::BossStageId(*boss, bossStage);
    if (!IsHardCampaignContext()) return stage->StageId();
    return CampaignDifficultyProgression::BuildBattleStageId(ContentDifficultyTier::Tier2, stage->chapterNum,
                                                             stage->stageNum);
}

int SweepTarget::Cost(int count) const {
    if (boss) return count * boss->energyCost;
    return IsFaction() ? count : SweepManager::EnergyCost(count, stage->chapterNum);
}

// Without a player the answer is 0, which makes a boss unaffordable as well.
int SweepTarget::Held() const {
    const auto player = GameServices::Player();
    if (!player) return 0;
    return IsFaction() ? player->factionOrders : player->energy;
}

int SweepTarget::MaxAffordableCount() const {
    // Rounded down: 25 energy at 10 a battle makes 2. The divisor is at least 1, so a cost of 0
    // cannot divide by zero.
    if (boss) return std::max(0, Held() / std::max(1, boss->energyCost));
    const auto player = GameServices::Player();
    return player ? SweepManager::MaxAffordableCount(*player, stage->chapterNum) : 0;
}
// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace qv
