/*
 * Builds the request ids of star milestone claims, turns authored rewards into grants and compares
 * those with the grants of an answer. It also sorts error codes into final ones and others, and
 * checks which thresholds exist. The functions keep no state, and equal inputs give equal results.
 */
#include "economy/rules/star_claim_rules.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace qv::StarClaimRules {

std::string ChapterRequestId(int chapter, int threshold) {
    return fmt::format("star_chapter_{}_{}_reward", chapter, threshold);
}

// The week is part of the id, so the same chapter and threshold in another week make a new claim.
std::string DungeonRequestId(int chapter, int dungeonWeek, int threshold) {
    return fmt::format("star_dungeon_{}_{}_{}_reward", chapter, dungeonWeek, threshold);
}

std::string HardChapterRequestId(int chapter, int threshold) {
    return fmt::format("star_hard_chapter_{}_{}_reward", chapter, threshold);
}

std::string BossRequestId(std::string_view bossId, int threshold) {
    return fmt::format("star_boss_{}_{}_reward", bossId, threshold);
}

std::optional<std::vector<StarRewardGrant>> TryFreezeStarRewards(const std::vector<ChapterStarReward>& authored) {
    std::vector<StarRewardGrant> frozen;
    for (const ChapterStarReward& reward : authored) {
        const bool needsId =
            reward.type == ChapterStarRewardType::Item || reward.type == ChapterStarRewardType::HeroShards;
        // One bad entry refuses the whole list instead of being dropped, so a claim cannot promise
        // less than was authored. Only items and hero shards need an id.
        if (reward.amount < 1 || (needsId && reward.id.empty())) return std::nullopt;
        frozen.push_back({std::string(ToString(reward.type)), reward.id, reward.displayName, reward.amount});
    }
    // An empty list promises nothing and is refused too.
    if (frozen.empty()) return std::nullopt;
    return frozen;
}

bool RewardMultisetMatches(const std::vector<StarRewardGrant>& expected, const std::vector<StarRewardGrant>& actual) {
    if (expected.size() != actual.size()) return false;
    // Each offered grant can be paired once, so duplicates must occur equally often. With A, A
    // expected and A, B offered, the second A finds no partner and the match fails. As the sizes
    // are equal, pairing every expected grant also leaves no extra one.
    std::vector<bool> paired(actual.size(), false);
    for (const StarRewardGrant& wanted : expected) {
        bool found = false;
        for (size_t index = 0; index < actual.size() && !found; ++index) {
            const StarRewardGrant& offered = actual[index];
            if (paired[index] || offered.amount != wanted.amount || offered.type != wanted.type ||
                offered.id != wanted.id)
                continue;
            paired[index] = found = true;
        }
        if (!found) return false;
    }
    return true;
}

bool IsTerminalStarError(std::string_view errorCode) {
    constexpr std::array<std::string_view, 6> kTerminal = {"invalid_request",  "invalid_chapter",
                                                           "invalid_boss",     "request_mismatch",
                                                           "not_enough_stars", "dungeon_week_expired"};
    // A code that is not listed, the empty one included, does not end the claim.
    return std::ranges::find(kTerminal, errorCode) != kTerminal.end();
}

bool IsValidMainThreshold(int threshold, int maxStars) {
    // With a maximum of 12 the valid thresholds are 5 and 10; below 5 there are none.
    return threshold >= 5 && threshold <= maxStars && threshold % 5 == 0;
}

bool IsValidTenStepThreshold(int threshold) { return threshold == 10 || threshold == 20 || threshold == 30; }

}  // namespace qv::StarClaimRules
