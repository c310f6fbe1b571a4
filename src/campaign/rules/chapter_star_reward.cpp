/*
 * Words a reward as a short label and builds the two unsuccessful answers to a claim.
 */
#include "campaign/rules/chapter_star_reward.h"

#include "base/format.h"

namespace qv {

std::string ChapterStarReward::ShortLabel() const {
    switch (type) {
        case ChapterStarRewardType::Gold: return Grouped(amount) + " gold";
        case ChapterStarRewardType::Gems: return Grouped(amount) + " gems";
        case ChapterStarRewardType::HeroShards: return fmt::format("{} {} shards", amount, displayName);
        case ChapterStarRewardType::Energy: return fmt::format("{} energy", amount);
        // Item has no case of its own and lands here: 12 of "Iron Ore" reads "12 Iron Ore".
        default: return fmt::format("{} {}", amount, displayName);
    }
}

ChapterStarRewardClaimResult ChapterStarRewardClaimResult::Refused(std::string errorCode, std::string message) {
    // Fields not named here keep their defaults, so success and retryable stay false and rewards
    // stays empty.
    return {.errorCode = std::move(errorCode), .message = std::move(message)};
}

ChapterStarRewardClaimResult ChapterStarRewardClaimResult::TryAgain(std::string errorCode, std::string message) {
    return {.retryable = true, .errorCode = std::move(errorCode), .message = std::move(message)};
}

}  // namespace qv
