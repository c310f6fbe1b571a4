// What the tracks and the star rows show for a chapter or a boss, read from the current player.
#include "app/game_services.h"
#include "campaign/boss_star_reward_manager.h"
#include "campaign/chapter_star_reward_manager.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/stage_map_placement.h"
#include "campaign/map/stage_states.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/stars/star_claim_feedback.h"
#include "campaign/stars/star_reward_track.h"
#include "core/profile/player_profile.h"
#include "events/boss/rules/boss_definition.h"

namespace qv::CampaignStagePolish {
namespace {

namespace Stars = ChapterStarRewardManager;
using Shape = StarRewardTrack::Shape;

// The order of the tests decides the panel. Hard comes first, so a faction chapter on the hard
// tier gets the hard panel in the standard shape, not the rail, and faction is asked before
// dungeon.
StarRewardTrack EmptyTrackFor(const ChapterData& chapter, bool hard) {
    if (hard) return {.panelName = kHardRewardPanel};
    if (Stars::IsFactionCampaignChapter(chapter.chapterNumber))
        return {.panelName = kFactionRewardPanel, .shape = Shape::FactionRail};
    if (DungeonWeeklyRotation::IsDungeonChapter(&chapter))
        return {.panelName = kDungeonRewardPanel, .shape = Shape::Vertical};
    return {.panelName = kStageRewardPanel};
}

// Reads the chapter without a check, so the caller must rule out null. With no player the
// thresholds and rewards are still listed, but with 0 stars earned and nothing claimed or
// claimable.
StarRewardTrack ChapterTrack(const Widget& root, const ChapterData* chapter) {
    const auto profile = GameServices::Player();
    const bool hard = StageStates::IsOnHardTier(chapter);
    const auto tier = hard ? ContentDifficultyTier::Tier2 : ContentDifficultyTier::Tier1;
    const int number = chapter->chapterNumber;

    StarRewardTrack track = EmptyTrackFor(*chapter, hard);
    track.earnedStars = profile ? Stars::CountEarnedStars(chapter, *profile, tier) : 0;
    track.maxStars = Stars::GetMaxStars(chapter);
    for (const int threshold : Stars::GetMilestones(chapter, tier)) {
        // On hard, the chest marks a threshold that reaches the maximum: with 30 stars to earn, 30
        // gets it and 20 does not. The other tier leaves that choice to the manager. The profile
        // test comes first in both flags because the calls after it dereference the profile.
        track.milestones.push_back({.threshold = threshold,
                                    .rewards = Stars::GetRewards(number, threshold, track.maxStars, tier),
                                    .claimed = profile && profile->IsChapterStarRewardClaimed(tier, number, threshold),
                                    .claimable = profile && Stars::CanClaim(chapter, *profile, threshold, tier),
                                    .usesChest = hard ? threshold >= track.maxStars
                                                      : Stars::UsesChestIcon(number, threshold, track.maxStars)});
    }
    // The tier and the panel name are copied, so a claim goes to the tier that this track was
    // drawn for, whatever is selected by then. The chapter is held as a bare pointer and must stay
    // alive as long as the callback can run.
    track.onClaim = [root, chapter, panelName = track.panelName, tier](int threshold) {
        ClaimStageSelectStarReward(root, chapter, threshold, panelName, tier);
    };
    return track;
}

// The row is ensured even when it is hidden, so that one left from an earlier build is switched
// off; its stars are then left alone. For i = 0, 1, 2 the offsets are (-42, 2), (0, -6) and (42,
// 2), which sets the middle star apart from its neighbours. With 2 stars the first two icons are
// full and the third is empty.
void BuildStarRow(const Widget& button, bool shown, int stars) {
    const Widget row = EnsureOnTop(button, "Polish_StarRow").Place({0.5f, 0}, {132, 46}, {0, 24}).Active(shown);
    for (int i = 0; shown && i < Stars::StarsPerStage; ++i) {
        row.Ensure(fmt::format("Star_{}", i))
            .Centered({46, 46}, {(i - 1) * 42, i == 1 ? -6 : 2})
            .Icon(i < stars ? RewardStarPath : RewardStarEmptyPath);
    }
}

}  // namespace

void BuildStageSelectStarRewards(const Widget& root, const ChapterData* chapter) {
    if (!root || !chapter) return;
    // A chapter without star rewards leaves this widget empty, so no panel counts as the one to
    // keep.
    const Widget shown =
        Stars::SupportsChapterStarRewards(chapter) ? BuildStarRewardTrack(root, ChapterTrack(root, chapter)) : Widget();
    // The panels have different names, so moving from one tier to the other would leave the old
    // track on screen without this pass. The boss panel is not in the list and is not touched
    // here.
    for (const char* name : {kStageRewardPanel, kHardRewardPanel, kDungeonRewardPanel, kFactionRewardPanel}) {
        if (root.Find(name) != shown) DisableChild(root, name);
    }
    ScaleFactionRewardRailToSafeWidth(root);
}

void BuildBossStarRewards(const Widget& parent, const BossDefinition* boss) {
    if (!parent || !boss) return;
    const auto profile = GameServices::Player();
    // The callback keeps the parent and a bare pointer to the boss, so the definition must outlive
    // the panel.
    StarRewardTrack track{.panelName = kBossRewardPanel,
                          .earnedStars = profile ? BossStarRewardManager::CountEarnedStars(boss, *profile) : 0,
                          .maxStars = BossStarRewardManager::GetMaxStars(boss),
                          .onClaim = [parent, boss](int threshold) { ClaimBossReward(parent, boss, threshold); }};
    for (const int threshold : BossStarRewardManager::GetMilestones(boss)) {
        track.milestones.push_back({.threshold = threshold,
                                    .rewards = BossStarRewardManager::GetRewards(boss, threshold, track.maxStars),
                                    .claimed = profile && profile->IsBossStarRewardClaimed(boss->bossId, threshold),
                                    .claimable = profile && BossStarRewardManager::CanClaim(boss, *profile, threshold),
                                    .usesChest = threshold >= track.maxStars});
    }
    BuildStarRewardTrack(parent, track);
}

// Goes by the claimed flags alone and does not ask whether the stars are earned. With milestones
// 10, 20 and 30 and only 10 claimed, it answers 20. Without a profile nothing counts as claimed,
// so the first entry is the answer. The list must be in ascending order for the result to be the
// lowest.
int FindNextBossReward(const BossDefinition* boss, const PlayerProfile* profile, const std::vector<int>& milestones) {
    if (!boss) return 0;
    for (const int threshold : milestones) {
        if (!profile || !profile->IsBossStarRewardClaimed(boss->bossId, threshold)) return threshold;
    }
    return 0;
}

void BuildStageStarRow(const Widget& button, int chapterNumber, int stageNumber, bool isCompleted,
                       bool showEmptySlots) {
    // A completed stage shows its row even with 0 stars, as empty slots. An uncompleted one shows
    // it only on request.
    BuildStarRow(button, isCompleted || showEmptySlots, StageStates::StarsOf(chapterNumber, stageNumber));
}

void BuildBossStageStarRow(const Widget& button, const BossDefinition* boss, int stage, bool isCompleted) {
    if (!button || !boss) return;
    const auto profile = GameServices::Player();
    // Boss stages share the star records of the profile under a text key: stage 3 of a boss reads
    // "Boss_", its bossId and "_3". A change to this format would read other records.
    BuildStarRow(button, isCompleted,
                 profile ? profile->GetStarsForStage(fmt::format("Boss_{}_{}", boss->bossId, stage)) : 0);
}

}  // namespace qv::CampaignStagePolish
