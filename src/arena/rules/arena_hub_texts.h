// What the arena hub writes about a rank, a reward, an opponent's name and strength, and the daily countdown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/profile/profile_records.h"

namespace qv::ArenaHubTexts {

// "UNRANKED" below 1; else "#1,234", with " / 5,000" when the total is known.
std::string RankText(int rank, int totalPlayers);
// The percentile of a rank among the total, rounded to the nearest whole number (halves to even), at least 1.
int TopPercentRounded(int rank, int totalPlayers);
// The rank at which the next reward tier starts, or 0 when there is none above.
int NextTierThreshold(int rank);
std::string BuildRankContext(int rank, int totalPlayers);

std::string RewardTitle(const std::optional<PendingLadderReward>& reward);
std::string RewardSummary(const std::optional<PendingLadderReward>& reward);
// "Granted in HH:MM:SS", the hours of the day: a whole day left reads 00.
std::string GrantedIn(int64_t seconds);

// The trimmed name, or "Player #rank" for a blank or placeholder one.
std::string LadderDisplayName(const std::string& displayName, int rank);

struct Difficulty {
    const char* word;
    int litPips;
};
// Graded by the opponent's power against the player's best team; even when the player's power is unknown.
Difficulty DifficultyFor(int64_t enemyPower, int64_t playerPower);

}  // namespace qv::ArenaHubTexts
