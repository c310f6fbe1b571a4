// The pure half of instant star milestone claims: their request ids, the rewards that a claim promises, and what the
// server's answer must match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"
#include "core/records/reward_records.h"

namespace qv::StarClaimRules {

// Deterministic, so that tapping the same milestone again finds its journalled claim and a retry stays idempotent.
std::string ChapterRequestId(int chapter, int threshold);
std::string DungeonRequestId(int chapter, int dungeonWeek, int threshold);
std::string HardChapterRequestId(int chapter, int threshold);
std::string BossRequestId(std::string_view bossId, int threshold);

// The authored rewards as the grants the claim promises; nothing when one of them cannot be promised.
std::optional<std::vector<StarRewardGrant>> TryFreezeStarRewards(const std::vector<ChapterStarReward>& authored);
// Equal as multisets of (type, id, amount); the display names do not count.
bool RewardMultisetMatches(const std::vector<StarRewardGrant>& expected, const std::vector<StarRewardGrant>& actual);
// Codes that end a claim: the server will refuse this request however often it is sent.
bool IsTerminalStarError(std::string_view errorCode);

// A main chapter milestone: a multiple of 5 from 5 to the chapter's maximum. Dungeon and hard ones: 10, 20 or 30.
bool IsValidMainThreshold(int threshold, int maxStars);
bool IsValidTenStepThreshold(int threshold);

}  // namespace qv::StarClaimRules
