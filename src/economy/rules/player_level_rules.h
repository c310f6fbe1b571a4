// The account level: experience goes in, and each level that it reaches pays its reward into the profile. The device
// and the service level a player with the same steps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/date_time.h"
#include "base/record.h"
#include "economy/rules/player_level_data.h"

namespace qv {

struct PlayerProfile;
struct ServerLevelRewardSummary;

struct PlayerLevelUpSummary {
    int previousLevel = 0;
    int newLevel = 0;
    // For display: of several kinds of item it shows only the last.
    std::optional<PlayerLevelReward> combinedReward;
    QV_RECORD(previousLevel, newLevel, combinedReward)

    int LevelsGained() const { return newLevel > previousLevel ? newLevel - previousLevel : 0; }
};

namespace PlayerLevelRules {

// Told of each level as it is reached, with its reward (null when it has none, and only for the call).
using LevelReached = std::function<void(int, const PlayerLevelReward*)>;

// Adds the experience and takes every level that it pays for. Nothing at the highest level.
PlayerLevelUpSummary GainXp(PlayerProfile& profile, const PlayerLevelData& data, int64_t amount, DateTime now,
                            const LevelReached& reached = {});
// Takes every level that the profile's experience already pays for.
PlayerLevelUpSummary GainLevels(PlayerProfile& profile, const PlayerLevelData& data, DateTime now,
                                const LevelReached& reached = {});
// The experience still needed for the next level; nothing at the highest.
std::optional<int64_t> XpNeeded(const PlayerLevelData& data, const PlayerProfile& profile);

// What an answer of the server tells of the levels that it granted; nothing when none was.
std::optional<ServerLevelRewardSummary> ServerSummary(const PlayerLevelUpSummary& summary, const PlayerProfile& profile,
                                                      std::string_view xpSource);

}  // namespace PlayerLevelRules
}  // namespace qv
