// The experience that a function grants, with the levels that it pays for, and how the answer reports them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/date_time.h"
#include "core/records/reward_records.h"
#include "economy/rules/player_level_rules.h"

namespace qv::service {

class LevelGain {
public:
    LevelGain(PlayerProfile& profile, DateTime now);

    void Add(int64_t xp);
    // For a rule that takes its experience through a callback.
    std::function<void(int64_t)> Adder() {
        return [this](int64_t xp) { Add(xp); };
    }
    // Nothing when no level was reached.
    std::optional<ServerLevelRewardSummary> Summary(std::string_view xpSource) const;

private:
    PlayerProfile& _profile;
    DateTime _now;
    PlayerLevelUpSummary _levels;
};

}  // namespace qv::service
