/*
 * Holds the keys of the star claims now running, so that a second tap on the same reward is
 * refused, and words the failures. A caller makes a key, reserves it with TryBeginStarRewardClaim
 * and passes it to AwaitStarRewardClaim, which releases it.
 */
#include "campaign/stars/star_claims_in_flight.h"

#include <set>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "ui/common/toast.h"

namespace qv::CampaignStagePolish {
namespace {

constexpr const char* kGeneralFailure = "Could not claim reward. Please try again.";

// Kept in memory only, so a restart forgets every reservation.
std::set<std::string> starRewardClaimsInFlight;

}  // namespace

std::string AccountScopedStarRewardClaimKey(std::string_view claimKey) {
    const auto player = GameServices::Player();
    const auto backend = GameServices::ActiveBackend();
    // The profile's id comes first, then the backend's, and "no_account" if both are empty.
    const std::string owner = OrElse(player ? player->playerId : "", backend ? backend->PlayerId() : "");
    return fmt::format("{}:{}", OrElse(owner, "no_account"), claimKey);
}

bool TryBeginStarRewardClaim(const std::string& claimKey) {
    // The insertion both tests and reserves: it reports false when the key was already there.
    if (starRewardClaimsInFlight.insert(claimKey).second) return true;
    Toast::Show("This reward is already being claimed.");
    return false;
}

void FinishStarRewardClaimFeedback(const std::string& claimKey) { starRewardClaimsInFlight.erase(claimKey); }

Task<ChapterStarRewardClaimResult> AwaitStarRewardClaim(Task<ChapterStarRewardClaimResult> claim, std::string claimKey,
                                                        std::string warningPrefix) {
    // Releases the key on success and on a fault alike.
    const ScopeExit finish([&] { FinishStarRewardClaimFeedback(claimKey); });
    try {
        co_return co_await claim;
    } catch (const std::exception& fault) {
        Log::Warning("{}{}", warningPrefix, fault.what());
        co_return ChapterStarRewardClaimResult::TryAgain("retryable", kGeneralFailure);
    }
}

std::string StarRewardFailureMessage(const ChapterStarRewardClaimResult& result) {
    // The order matters: a specific code is tested before the retryable flag, which would
    // otherwise hide its message.
    if (result.errorCode == "star_reward_in_progress")
        return "Another Star Reward is being verified. Try again in a moment.";
    if (result.retryable) return "Connection interrupted. Tap the reward again to resume.";
    if (result.errorCode == "already_claimed") return "Reward already claimed.";
    if (result.errorCode.empty() && result.message.empty())
        return "Reward claim could not be verified. Tap the reward again to retry.";
    return OrElse(result.message, kGeneralFailure);
}

}  // namespace qv::CampaignStagePolish
