// What every screen that claims a star milestone shares: one claim at a time for each, and the words for a failure.
#pragma once

#include <string>
#include <string_view>

#include "campaign/rules/chapter_star_reward.h"
#include "engine/async/task.h"

namespace qv::CampaignStagePolish {

// So that two accounts on one device never block each other.
std::string AccountScopedStarRewardClaimKey(std::string_view claimKey);
// False, with a toast, while a claim with that key is running.
bool TryBeginStarRewardClaim(const std::string& claimKey);
void FinishStarRewardClaimFeedback(const std::string& claimKey);
// Waits for the claim, then frees its key. A fault is logged after `warningPrefix` and answered as a retryable failure.
Task<ChapterStarRewardClaimResult> AwaitStarRewardClaim(Task<ChapterStarRewardClaimResult> claim, std::string claimKey,
                                                        std::string warningPrefix);

std::string StarRewardFailureMessage(const ChapterStarRewardClaimResult& result);

}  // namespace qv::CampaignStagePolish
