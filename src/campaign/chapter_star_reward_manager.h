// Star milestones of the story (both tiers), dungeon and faction chapters: which there are, what each grants, and
// whether it can be claimed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"
#include "core/enums.h"
#include "engine/async/task.h"

namespace qv {

struct ChapterData;
struct PlayerProfile;

namespace ChapterStarRewardManager {

inline constexpr int StarsPerStage = 3;
inline constexpr int MilestoneStep = 5;
inline constexpr int FirstMainCampaignChapter = 1;
inline constexpr int LastMainCampaignChapter = 9;
inline constexpr int DungeonChapterNumber = 10;
inline constexpr int SunkenSunDungeonChapterNumber = 11;
inline constexpr int FirstFactionCampaignChapter = 21;
inline constexpr int LastFactionCampaignChapter = 28;

using Rewards = std::vector<ChapterStarReward>;

bool SupportsChapterStarRewards(int chapterNumber);
bool SupportsChapterStarRewards(const ChapterData* chapter);
bool IsFactionCampaignChapter(int chapterNumber);

// Milestones
int GetMaxStars(const ChapterData* chapter);
int CountEarnedStars(const ChapterData* chapter, const PlayerProfile& profile,
                     ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
std::vector<int> GetMilestones(const ChapterData* chapter, ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
// The stars that so many stages offer, and a milestone every five of them with the maximum as the last.
int MaxStarsForStages(int stageCount);
std::vector<int> MilestonesUpTo(int maxStars);

bool HasClaimableReward(const ChapterData* chapter, const PlayerProfile& profile,
                        ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
bool HasAnyClaimableCampaignReward(const PlayerProfile& profile);
// Online, a dungeon milestone goes by the stars that the server has counted.
bool CanClaim(const ChapterData* chapter, const PlayerProfile& profile, int threshold,
              ContentDifficultyTier tier = ContentDifficultyTier::Tier1);

// Reward tables. A threshold that is no milestone grants nothing.
Rewards GetRewards(int chapterNumber, int threshold, int maxStars,
                   ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
Rewards GetHardCampaignRewards(int chapterNumber, int threshold);
Rewards GetFactionCampaignRewards(int chapterNumber, int threshold);
bool UsesChestIcon(int chapterNumber, int threshold, int maxStars);
std::string GetRewardSummary(int chapterNumber, int threshold, int maxStars,
                             ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
std::string RewardSummary(const Rewards& rewards, std::string_view whenEmpty = "Reward claimed");

ChapterStarReward Gold(int amount);
ChapterStarReward Gems(int amount);
ChapterStarReward Energy(int amount);
ChapterStarReward Item(std::string id, std::string displayName, int amount);
ChapterStarReward Tome(Rarity rarity);
ChapterStarReward Shards(std::string heroName, int amount);
ChapterStarReward MaterialReward(int chapterNumber, int amount, bool premium);
ChapterStarReward TwentyStarTomeReward(int chapterNumber);
std::string GetShardHero(int chapterNumber);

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
// Adds gold, gems, items, shards or energy and nothing more: no hero unlocks and nothing is reported.
void Credit(PlayerProfile& profile, const ChapterStarReward& reward);
// Reports a reward that has just been credited for good, here or by the server.
void TrackGranted(const PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source,
                  std::string_view context, std::string_view requiredPlayerId = {});
// Adds the reward to the profile until the server has settled it.
void ProjectReward(PlayerProfile& profile, const ChapterStarReward& reward, std::string_view source,
                   std::string_view context);

}  // namespace ChapterStarRewardManager
}  // namespace qv
