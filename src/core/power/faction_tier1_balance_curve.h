// Spreads the ten stages of a core faction chapter over campaign chapters 5 to 9.
#pragma once

#include <optional>
#include "core/power/content_balance_anchor.h"

namespace qv {

class FactionTier1BalanceCurve {
public:
    static std::optional<ContentBalanceAnchor> TryResolveAnchor(int factionStage);
    static int ComputeRecommendedPower(int factionStage);
};

}  // namespace qv
