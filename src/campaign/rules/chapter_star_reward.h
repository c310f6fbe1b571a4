// A reward of a star milestone, and the answer to claiming one. Chapters and relic bosses share both.
#pragma once

#include <string>
#include <vector>

#include "base/enum.h"

namespace qv {

QV_ENUM(ChapterStarRewardType, Gold, Gems, Item, HeroShards, Energy);

struct ChapterStarReward {
    ChapterStarRewardType type = ChapterStarRewardType::Gold;
    std::string id;  // the currency, the inventory key or the hero's name
    std::string displayName;
    int amount = 0;

    std::string ShortLabel() const;
    bool operator==(const ChapterStarReward&) const = default;
};

struct ChapterStarRewardClaimResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool retryable = false;
    std::string errorCode;
    std::string message;  // the rewards in one line, or the reason for the refusal
    std::vector<ChapterStarReward> rewards;

    static ChapterStarRewardClaimResult Refused(std::string errorCode, std::string message);
    static ChapterStarRewardClaimResult TryAgain(std::string errorCode, std::string message);
};

}  // namespace qv
