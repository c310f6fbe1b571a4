// Star milestones of the story (both tiers), dungeon and faction chapters: which there are, how many stars count
// towards them and what each grants. The device and the service decide them alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"
#include "core/enums.h"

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
// The hard tier of a chapter that has one.
bool IsHard(const ChapterData* chapter, ContentDifficultyTier tier);

// Milestones
int GetMaxStars(const ChapterData* chapter);
int CountEarnedStars(const ChapterData* chapter, const PlayerProfile& profile,
                     ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
std::vector<int> GetMilestones(const ChapterData* chapter, ContentDifficultyTier tier = ContentDifficultyTier::Tier1);
// The stars that so many stages offer, and a milestone every five of them with the maximum as the last.
int MaxStarsForStages(int stageCount);
std::vector<int> MilestonesUpTo(int maxStars);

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

// Adds gold, gems, items, shards or energy and nothing more: no hero unlocks and nothing is reported.
void Credit(PlayerProfile& profile, const ChapterStarReward& reward);
// Credits a claimed milestone's reward for good: shards may unlock their hero.
void Pay(PlayerProfile& profile, const ChapterStarReward& reward);

}  // namespace ChapterStarRewardManager
}  // namespace qv
