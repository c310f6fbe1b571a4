/*
 * Maps a faction stage to a campaign anchor and takes its recommended power from there, or 0 when
 * there is no anchor.
 */
#include "core/power/faction_tier1_balance_curve.h"

#include "core/power/power_model.h"

namespace qv {

std::optional<ContentBalanceAnchor> FactionTier1BalanceCurve::TryResolveAnchor(int factionStage) {
    if (factionStage < 1 || factionStage > 10) return std::nullopt;
    // Integer division pairs the stages: 1 and 2 give chapter 5, 10 gives 9.
    return ContentBalanceAnchor{5 + (factionStage - 1) / 2, factionStage};
}

int FactionTier1BalanceCurve::ComputeRecommendedPower(int factionStage) {
    const auto anchor = TryResolveAnchor(factionStage);
    return anchor ? PowerModel::ComputeRecommendedCP(anchor->CampaignChapter, anchor->CampaignStage) : 0;
}

}  // namespace qv
