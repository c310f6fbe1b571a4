// The track of star milestones that the stage map and the relic boss screen show: a tile for each reward over a bar.
// Building a track again redraws it from the profile.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "campaign/rules/chapter_star_reward.h"
#include "engine/ui/widget.h"

namespace qv {

struct BossDefinition;
struct ChapterData;
struct PlayerProfile;

namespace CampaignStagePolish {

inline constexpr const char* kStageRewardPanel = "Polish_Stage_StarRewardPanel";
inline constexpr const char* kHardRewardPanel = "Polish_Hard_StarRewardPanel";
inline constexpr const char* kDungeonRewardPanel = "Polish_Dungeon_StarRewardPanel";
inline constexpr const char* kFactionRewardPanel = "Polish_Faction_StarRewardPanel";
inline constexpr const char* kBossRewardPanel = "Polish_BossRewardPanel";
inline constexpr const char* kFactionRailContent = "FactionRailContent";

struct StarMilestone {
    int threshold = 0;
    std::vector<ChapterStarReward> rewards;
    bool claimed = false;
    bool claimable = false;
    bool usesChest = false;
};

struct StarRewardTrack {
    enum class Shape { Standard, FactionRail, Vertical };

    std::string panelName;
    Shape shape = Shape::Standard;
    int earnedStars = 0;
    int maxStars = 0;
    std::vector<StarMilestone> milestones;
    std::function<void(int threshold)> onClaim;
};

// Shows the track that suits the chapter and the selected tier, and hides the others.
void BuildStageSelectStarRewards(const Widget& root, const ChapterData* chapter);
void BuildBossStarRewards(const Widget& parent, const BossDefinition* boss);
// Answers the panel.
Widget BuildStarRewardTrack(const Widget& parent, const StarRewardTrack& track);

// False when the track has no such tile.
Widget FindStarRewardTile(const Widget& root, std::string_view panelName, int threshold);
Sprite StageRewardIcon(const std::vector<ChapterStarReward>& rewards, bool chestMilestone);
// The first milestone that is not claimed; 0 for none.
int FindNextBossReward(const BossDefinition* boss, const PlayerProfile* profile, const std::vector<int>& milestones);

// The three stars under a stage button.
void BuildStageStarRow(const Widget& button, int chapterNumber, int stageNumber, bool isCompleted, bool showEmptySlots);
void BuildBossStageStarRow(const Widget& button, const BossDefinition* boss, int stage, bool isCompleted);

}  // namespace CampaignStagePolish
}  // namespace qv
