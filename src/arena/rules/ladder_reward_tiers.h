// What each rank of the arena ladder earns every UTC day.
#pragma once

#include <optional>
#include <string>

#include "core/profile/profile_records.h"

namespace qv {

class LadderRewardTiers {
public:
    // The hero whose shards the ladder pays.
    static constexpr const char* kShardHero = "Zirezo";

    // Nothing for a rank below 1.
    static std::optional<PendingLadderReward> ForRank(int rank, std::string dateUtc = {});
    static std::string TierLabelForRank(int rank);
};

}  // namespace qv
