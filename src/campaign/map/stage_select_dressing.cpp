/*
 * Dresses the fixed parts of the stage map for one chapter: background, banners, headings, star
 * rewards and route frame. PolishStageSelect sorts the chapter into dungeon, faction or story, and
 * the helpers switch named children of the controller's root on or off to match, so panels left
 * from another kind of chapter go dark. RefreshStageSelectDungeonState repeats just the parts that
 * depend on the dungeon's week. Children are looked up by name, so a renamed child must be renamed
 * here too.
 */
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
// Building and hiding both go through this one list, and the builder picks its parts by index, so
// the order must stay as it is.
constexpr const char* kMapPanelParts[] = {"Polish_Stage_MapPanel", "Polish_Stage_MapBorder", "Polish_Stage_MapGlow",
                                          "Polish_Stage_RouteLabel", "Polish_Stage_RouteHint"};

// A chapter without a painted map of its own falls back to the art of its card.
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
    // The title is written even when the heading is hidden; a chapter 4 without a name would read
    // "CHAPTER 4".
    heading["Polish_Stage_Title"].SetText(
        ToUpper(OrElse(chapter.chapterName, fmt::format("CHAPTER {}", chapter.chapterNumber))));
}

void ShowDungeonWeeklyStatus(const Widget& root, bool shown) {
    const Widget panel = root[kWeeklyStatus].Active(shown);
    // The view is bound only for a dungeon; on other maps the panel is just switched off.
    if (shown)
        panel.With<DungeonWeeklyStatusView>().Bind(panel["ElementIcon"], panel["ElementLabel"], panel["TimerLabel"]);
}

// A frame for the route while no nodes stand on the map; the nodes, once placed, stand on the painted map itself.
void BuildFramedMapPanel(const Widget& root) {
    // Panel and border share size and position, so that the border sits exactly on the panel's
    // edge.
    const Vec2 panelSize{1660, 500};
    const Vec2 panelPosition{0, -78};
    EnsureOnTop(root, kMapPanelParts[0])
        .Centered(panelSize, panelPosition)
        .Sliced(CardBgPath, {0.04f, 0.06f, 0.13f, 0.92f});
    EnsureOnTop(root, kMapPanelParts[1])
        .Centered(panelSize, panelPosition)
        .Sliced(CardBorderPath, {1, 0.82f, 0.34f, 0.92f});
    EnsureOnTop(root, kMapPanelParts[2])
        .Centered({1480, 408}, panelPosition)
        .Image(GlowCirclePath, {0.36f, 0.62f, 1, 0.12f});
    EnsureOnTop(root, kMapPanelParts[3])
        .Centered({240, 26}, {-690, 120})
        .Text("STAGE ROUTE", StyleText(15, TextGold, Align::Left));
    EnsureOnTop(root, kMapPanelParts[4])
        .Centered({420, 24}, {-405, 120})
        .Text("Follow the path and open reward chests", StyleText(13, TextMuted, Align::Left));
    DisableChild(root, "Polish_Stage_RouteLine");
}

void HideFramedMapPanel(const Widget& root) {
    for (const char* part : kMapPanelParts) DisableChild(root, part);
}

}  // namespace

void PolishStageSelect(const StageSelectController& controller, const ChapterData& chapter) {
    const Widget root = controller.Root();
    const bool dungeon = DungeonWeeklyRotation::IsDungeonChapter(&chapter);
    const bool faction = FactionCampaignProgression::IsFactionChapter(chapter.chapterNumber);

    ShowMap(*controller.backgroundImage, chapter);
    ShowAscendantBanner(root, FactionCampaignProgression::IsAscendantChapter(chapter.chapterNumber));
    // Only story chapters get the plain heading; dungeons and faction maps are left without it.
    ShowChapterHeading(root, chapter, !dungeon && !faction);
    ShowDungeonWeeklyStatus(root, dungeon);
    BuildStageSelectStarRewards(root, &chapter);
    BuildFramedMapPanel(root);
    // Has to follow the build, so that with a stage container present the frame ends up hidden.
    if (controller.stageContainer) HideFramedMapPanel(root);
}

void RefreshStageSelectDungeonState(const StageSelectController& controller, const ChapterData& chapter) {
    const Widget root = controller.Root();
    BuildStageSelectStarRewards(root, &chapter);
    // The view is there only if the dungeon panel was bound earlier; without it just the star
    // rewards are rebuilt.
    if (const Ref<DungeonWeeklyStatusView> status = root.Find(kWeeklyStatus)) status->RefreshNow();
}

}  // namespace qv::CampaignStagePolish
