#include "campaign/map/stage_select_dressing.h"

#include "base/strings.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/dungeon_weekly_status_view.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/stage_select_controller.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "campaign/stars/star_reward_track.h"
#include "engine/assets/assets.h"

namespace qv::CampaignStagePolish {
namespace {

constexpr const char* kWeeklyStatus = "Polish_Dungeon_WeeklyStatus";

void ShowMap(Image& background, const ChapterData& chapter) {
    Sprite map = LoadStageMap(chapter.chapterNumber);
    if (!map) map = Assets::LoadSprite(chapter.cardImage);
    Widget(background).Image(map, kWhite, {0.55f, 0.58f, 0.68f, 1});
}

void ShowAscendantBanner(const Widget& root, bool shown) {
    root["Polish_Faction_AscendantWash"].Active(shown);
    root["Polish_Faction_AscendantBadge"].Active(shown);
}

void ShowChapterHeading(const Widget& root, const ChapterData& chapter, bool shown) {
    const Widget heading = root["Polish_Stage_Heading"].Active(shown);
    heading["Polish_Stage_Title"].SetText(
        ToUpper(OrElse(chapter.chapterName, fmt::format("CHAPTER {}", chapter.chapterNumber))));
}

void ShowDungeonWeeklyStatus(const Widget& root, bool shown) {
    const Widget panel = root[kWeeklyStatus].Active(shown);
    if (shown)
        panel.With<DungeonWeeklyStatusView>().Bind(panel["ElementIcon"], panel["ElementLabel"], panel["TimerLabel"]);
}

}  // namespace

void PolishStageSelect(const StageSelectController& controller, const ChapterData& chapter) {
    const Widget root = controller.Root();
    const bool dungeon = DungeonWeeklyRotation::IsDungeonChapter(&chapter);
    const bool faction = FactionCampaignProgression::IsFactionChapter(chapter.chapterNumber);

    ShowMap(*controller.backgroundImage, chapter);
    ShowAscendantBanner(root, FactionCampaignProgression::IsAscendantChapter(chapter.chapterNumber));
    ShowChapterHeading(root, chapter, !dungeon && !faction);
    ShowDungeonWeeklyStatus(root, dungeon);
    BuildStageSelectStarRewards(root, &chapter);
}

void RefreshStageSelectDungeonState(const StageSelectController& controller, const ChapterData& chapter) {
    const Widget root = controller.Root();
    BuildStageSelectStarRewards(root, &chapter);
    if (const Ref<DungeonWeeklyStatusView> status = root.Find(kWeeklyStatus)) status->RefreshNow();
}

}  // namespace qv::CampaignStagePolish
