// The server's half of star claims: the faction claim, which changes nothing until the server has answered, and the
// checking and applying of an answer, which the claim coordinator shares.
#pragma once

#include <memory>
#include <string_view>

#include "campaign/rules/chapter_star_reward.h"
#include "engine/async/task.h"

namespace qv {

struct ChapterData;
struct PlayerProfile;
struct StarRewardClaimRequest;
struct StarRewardClaimResult;

namespace ChapterStarRewardManager {

// For so long a claim that awaits the server keeps the same account from starting another.
inline constexpr double RemoteClaimLeaseSeconds = 20;

Task<ChapterStarRewardClaimResult> ClaimFactionRemotelyAsync(const ChapterData* chapter,
                                                             std::shared_ptr<PlayerProfile> profile, int threshold);

// Whether the answer echoes the request. One that does not is never applied.
bool IsExactStarRewardResponse(const StarRewardClaimRequest& request, const StarRewardClaimResult& response);
// The rewards are only reported here: the server's snapshot is what holds them.
ChapterStarRewardClaimResult ApplyServerResult(PlayerProfile& profile, const StarRewardClaimResult& serverResult,
                                               std::string_view source, std::string_view context,
                                               std::string_view requiredPlayerId);
// Gold for anything unknown.
ChapterStarRewardType ParseServerType(std::string_view value);

// Also asks for a fresh profile, so that it converges on the server's.
ChapterStarRewardClaimResult StarRewardResponseMismatchFailure();

}  // namespace ChapterStarRewardManager
}  // namespace qv
