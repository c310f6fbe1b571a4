/*
 * Builds the short texts of the arena screen from ranks, rewards and powers, without any state. A
 * rank below 1 stands for a player who is not on the ladder, and a total below 1 for an unknown
 * size; texts leave out what they cannot state. BuildRankContext joins the percentile with the
 * distance to the next threshold, and the other functions stand alone.
 */
#include "arena/rules/arena_hub_texts.h"

#include <algorithm>

#include "arena/rules/ladder_reward_tiers.h"
#include "base/format.h"

namespace qv::ArenaHubTexts {
namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, since substr would throw for a start of npos.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string UpperCase(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes beyond ASCII can be.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string RankText(int rank, int totalPlayers) {
    if (rank < 1) return "UNRANKED";
    std::string text = "#" + Grouped(rank);
    if (totalPlayers >= 1) text += " / " + Grouped(totalPlayers);
    return text;
}

// The total must be at least 1, as it is the divisor; BuildRankContext checks that before it
// calls.
int TopPercentRounded(int rank, int totalPlayers) {
    // Exact in whole numbers, so that 5 of 200 is 2.5 and rounds to 2.
    const int64_t scaled = int64_t{rank} * 100;
    int64_t percent = scaled / totalPlayers;
    const int64_t twiceRest = 2 * (scaled % totalPlayers);
    // An exact half rounds to the even neighbour: 7 of 200 is 3.5 and becomes 4.
    if (twiceRest > totalPlayers || (twiceRest == totalPlayers && percent % 2 == 1)) ++percent;
    // The best ranks of a large ladder would round to 0, so rank 1 of 1000 shows 1.
    return static_cast<int>(std::max<int64_t>(percent, 1));
}

// The result is strictly better than the rank, so rank 200 already aims at 50. Zero means that
// there is nothing left to reach.
int NextTierThreshold(int rank) {
    if (rank > 200) return 200;
    if (rank > 50) return 50;
    if (rank > 10) return 10;
    if (rank > 3) return 3;
    if (rank == 3) return 2;
    if (rank == 2) return 1;
    return 0;
}

std::string BuildRankContext(int rank, int totalPlayers) {
    if (rank < 1) return "Win a battle to enter the ladder";
    std::string percentile;
    if (totalPlayers >= 1) percentile = fmt::format("Top {}%", TopPercentRounded(rank, totalPlayers));
    std::string next;
    if (const int threshold = NextTierThreshold(rank); threshold > 0) {
        const int distance = rank - threshold;
        next = fmt::format("{} rank{} to {}", distance, distance == 1 ? "" : "s",
                           LadderRewardTiers::TierLabelForRank(threshold));
    }
    // The separator appears only between two parts. Rank 51 of 200 gives "Top 26%" and "1 rank to"
    // the tier of rank 50, while rank 1 has only the percentile.
    if (!percentile.empty() && !next.empty()) return percentile + "  ·  " + next;
    return percentile.empty() ? next : percentile;
}

std::string RewardTitle(const std::optional<PendingLadderReward>& reward) {
    return reward ? "DAILY REWARD — " + UpperCase(reward->tierLabel) : "PLAY TO RANK UP";
}

std::string RewardSummary(const std::optional<PendingLadderReward>& reward) {
    if (!reward) return "Climb the ladder to earn daily rewards";
    // A reward with neither gems nor shards gives an empty text.
    std::string text = reward->gems >= 1 ? Grouped(reward->gems) + " gems" : "";
    if (reward->shardCount > 0) {
        if (!text.empty()) text += "   ·   ";
        text += fmt::format("{} Zirezo shard{}", reward->shardCount, reward->shardCount == 1 ? "" : "s");
    }
    return text;
}

std::string GrantedIn(int64_t seconds) {
    // 3725 seconds read 01:02:05. Whole days drop out of the hours.
    return fmt::format("Granted in {:02}:{:02}:{:02}", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
}

std::string LadderDisplayName(const std::string& displayName, int rank) {
    const std::string name = Trimmed(displayName);
    // "Player" and "Hero" count as no name at all, so such players are told apart by their rank
    // instead.
    if (!name.empty() && name != "Player" && name != "Hero") return name;
    return rank > 0 ? fmt::format("Player #{}", rank) : "Player";
}

Difficulty DifficultyFor(int64_t enemyPower, int64_t playerPower) {
    // Without a known power of the player there is no ratio to form, and the middle grade is
    // given.
    if (playerPower <= 0) return {"EVEN", 2};
    const float ratio = static_cast<float>(enemyPower) / static_cast<float>(playerPower);
    if (ratio < 0.9f) return {"EASY", 1};
    // Both limits belong to EVEN: against 1000, an enemy of 900 or 1100 is even, 899 is easy and
    // 1101 is hard.
    if (ratio <= 1.1f) return {"EVEN", 2};
    return {"HARD", 3};
}

}  // namespace qv::ArenaHubTexts
