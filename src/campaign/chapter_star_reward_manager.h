// Claiming the star milestones of the story (both tiers), dungeon and faction chapters, on the device and through the
// server.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"
#include "campaign/rules/star_milestones.h"
#include "core/enums.h"
#include "engine/async/task.h"

namespace qv {

struct ChapterData;
struct PlayerProfile;

namespace ChapterStarRewardManager {

bool HasClaimableReward(const ChapterData* chapter, const PlayerProfile& profile,
                        ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
bool HasAnyClaimableCampaignReward(const PlayerProfile& profile);
// Online, a dungeon milestone goes by the stars that the server has counted.
bool CanClaim(const ChapterData* chapter, const PlayerProfile& profile, int threshold,
              ContentDifficultyTier tier = ContentDifficultyTier::Tier1);

// What the screens call. It goes through the claim coordinator, which comes back to one of the two local claims;
// online, a faction milestone asks the server first instead.
Task<ChapterStarRewardClaimResult> ClaimAsync(const ChapterData* chapter, std::shared_ptr<PlayerProfile> profile,
                                              int threshold, ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
Task<ChapterStarRewardClaimResult> ClaimHardCampaignAsync(const ChapterData* chapter,
                                                          std::shared_ptr<PlayerProfile> profile, int threshold);
// Offline these grant and save; online they project. `instant` says that the claim has been journalled for the server.
ChapterStarRewardClaimResult Claim(const ChapterData* chapter, PlayerProfile& profile, int threshold, bool instant);
ChapterStarRewardClaimResult ClaimHardCampaignInstant(const ChapterData* chapter, PlayerProfile& profile,
                                                      int threshold);

ChapterStarRewardClaimResult StateUnavailableFailure();
ChapterStarRewardClaimResult ServerClaimRequiredFailure();
ChapterStarRewardClaimResult AccountContextChangedFailure();
ChapterStarRewardClaimResult InvalidRequestFailure();
ChapterStarRewardClaimResult AlreadyClaimedFailure();
ChapterStarRewardClaimResult NotEnoughStarsFailure();

// Adds the reward for good: shards may unlock their hero.
void Grant(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source, std::string_view context);
// Reports a reward that has just been credited for good, here or by the server.
void TrackGranted(const PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source,
                  std::string_view context, std::string_view requiredPlayerId = {});
// Adds the reward to the profile until the server has settled it.
void ProjectReward(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source,
                   std::string_view context);

}  // namespace ChapterStarRewardManager
}  // namespace qv
