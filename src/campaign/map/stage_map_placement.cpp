/*
 * Lays out the stage map for the current screen: map image, stage container, nodes, road dashes,
 * then the shade and rail of the rewards. Each step measures what the one before it placed, so the
 * order in RefreshStageSelectLayout matters. Node places come from StagePath, which is handed a
 * projection from the fitted map into the container. The work can be repeated on the same widgets,
 * because sizes and scales are set afresh and dashes are found again by name.
 */
#include "campaign/map/stage_map_placement.h"

#include "base/collections.h"
#include "base/math.h"
#include "campaign/dungeon_weekly_rotation.h"
#include "campaign/map/campaign_stage_polish.h"
#include "campaign/map/faction_stage_map_layout.h"
#include "campaign/map/stage_button.h"
#include "campaign/map/stage_path.h"
#include "campaign/map/stage_select_controller.h"
#include "campaign/map/stage_select_safe_area.h"
#include "campaign/rules/chapter_data.h"
#include "campaign/stars/star_reward_track.h"

namespace qv::CampaignStagePolish {
namespace {

constexpr float CampaignStageNodeScale = 0.64f;
constexpr float CampaignRewardShadeBaseScaleY = 0.85f;
constexpr float CampaignRewardShadeNodeGap = 16;
constexpr float CampaignMapMinimumCoverAspect = 16.f / 9;
constexpr float CampaignMapMaximumCoverAspect = 22.f / 9;
// Slack around both limits, so that rounding at exactly 16:9 does not switch the map to squeezing.
constexpr float CampaignMapAspectTolerance = 0.01f;
constexpr float FactionRewardContentWidth = 1280;
// A faction's road runs high on its map. Where the map is cropped it slides down, out from under the chapter arrows.
constexpr float kFactionMapDrop = 90;

// Covering would crop stages off the screen at the extremes; there the map is squeezed to fit instead.
bool MapIsSqueezed(const ChapterData& chapter, float screenAspect) {
    // A dungeon's map covers the screen at any aspect. Other maps are squeezed below about 1.77 or
    // above about 2.45: 4:3 (1.33) is squeezed, 2:1 is covered.
    if (DungeonWeeklyRotation::IsDungeonChapter(&chapter)) return false;
    return screenAspect < CampaignMapMinimumCoverAspect - CampaignMapAspectTolerance ||
           screenAspect > CampaignMapMaximumCoverAspect + CampaignMapAspectTolerance;
}

void FitMap(Image& map, const ChapterData& chapter) {
    const Widget background = Widget(map);
    const Vec2 room = background.Parent()->Size();
    // Without a sprite the art counts as room-sized, so the map simply fills its parent.
    const Vec2 art = map.GetSprite() ? map.GetSprite().Size() : room;
    // A parent that has no size yet would give a meaningless ratio, so the map is left as it is.
    if (room.y <= 1 || art.x <= 0 || art.y <= 0) return;
    // The larger ratio covers both axes. Art of 1920x1080 in a room of 2000x1000 has ratios 1.04
    // and 0.93, and becomes 2000x1125.
    const Vec2 size = MapIsSqueezed(chapter, room.x / room.y) ? room : art * std::max(room.x / art.x, room.y / art.y);
    const float drop = FactionStageMapLayout::IsFactionChapter(chapter.chapterNumber) ? kFactionMapDrop : 0;
    // The drop is held to half the overhang, so the map's top edge does not come below the room's.
    // With 1125 over 1000 that is 62.5 instead of 90, and a squeezed map does not move.
    background.Centered(size, {0, -std::min(drop, (size.y - room.y) / 2)});
}

// Empty without a map to project onto.
StagePath::MapProjection MapBackgroundUvToStageContainer(const Widget& background, const Widget& container) {
    // An empty projection makes StagePath fall back on its fixed tables.
    if (!background || background->Size().x <= 1 || background->Size().y <= 1) return {};
    return [=](Vec2 uv) {
        // The rectangles are read when a point is projected, so the map and container must be in
        // place by then. Going through world space allows for their different positions and
        // scales.
        const Rect art = background->LocalRect();
        return container->WorldToLocal(background->LocalToWorld(art.Min() + art.Size() * uv));
    };
}

void PlaceContainer(const Widget& container, const ChapterData& chapter) {
    if (FactionStageMapLayout::IsFactionChapter(chapter.chapterNumber)) {
        container.Stretch();
    } else if (DungeonWeeklyRotation::IsDungeonChapter(&chapter)) {
        container.Centered({1760, 720}, {0, -18});
    } else {
        container.Centered({1760, 620}, {0, -28});
    }
}

void PositionStageNodes(const std::vector<StageButton*>& nodes, const ChapterData& chapter, const StagePath& path) {
    const bool dungeon = DungeonWeeklyRotation::IsDungeonChapter(&chapter);
    // A chapter with a single configured stage stands in the middle, off the road.
    const bool alone = chapter.configuredStagesOnly && nodes.size() == 1;
    for (const StageButton* node : nodes) {
        const int stage = node->StageNumber();
        // The last dungeon stage is drawn larger: 160 units become about 125, against 109 for the
        // others.
        const float dungeonScale = stage == CampaignStageMapLayout::StagesPerChapter ? 0.78f : 0.68f;
        Widget(node)
            .Centered({CampaignStageNodeSize, CampaignStageNodeSize},
                      alone ? Vec2{0, -20} : path.GetStagePathPosition(stage))
            .Scale(dungeon ? dungeonScale : CampaignStageNodeScale);
    }
}

void BuildRouteSegments(const Widget& container, int stageCount, const StagePath& path) {
    const Widget routes = container.Ensure("Polish_Routes").Stretch().ToBack();
    // Dashes are reused by name. All are hidden first, so those left over from a longer route stay
    // hidden.
    for (Node* dash : routes->Children()) dash->SetActive(false);
    // A stretch joins a stage to the next, so 10 nodes have 9 stretches.
    for (int stage = 1; stage < stageCount; ++stage) {
        int index = 0;
        for (const StagePath::Dash& dash : path.RouteDashes(stage)) {
            const Widget rim = EnsureShown(routes, fmt::format("Polish_Route_{}_Dash_{}", stage, index++));
            rim.Centered({26, 14}, dash.position).Rotation(dash.degrees).Sliced("ui/pill", Ink.WithAlpha(0.85f));
            rim.Ensure("Fill").Stretch(2.5f).Sliced("ui/pill", {1, 0.78f, 0.26f, 1});
        }
    }
}

void FitCampaignRewardShadeBelowNodes(const Widget& shade, const std::vector<StageButton*>& nodes, bool story) {
    if (!shade) return;
    // Back to the base scale before measuring, or each refresh would shrink the shade further.
    shade.Scale({1, CampaignRewardShadeBaseScaleY});
    const Rect area = shade->WorldRect();
    if (!story || area.IsEmpty()) return;
    // Converts the gap from the shade's own units to world units, which the rectangles below use.
    const float gap = CampaignRewardShadeNodeGap * area.height / (shade->Size().y * CampaignRewardShadeBaseScaleY);
    float top = area.Top();
    for (const StageButton* node : nodes) {
        const Rect bounds = node->GetNode().WorldRect();
        // Nodes to the left or right of the shade do not limit it.
        if (bounds.Right() > area.Left() && bounds.Left() < area.Right()) top = std::min(top, bounds.Bottom() - gap);
    }
    // Scales by the share of height left under the lowest node. With a shade from 0 to 200 and top
    // at 150, that is 0.75 * 0.85 = 0.64; a node reaching down past the shade's bottom gives 0.
    shade.Scale({1, CampaignRewardShadeBaseScaleY * Clamp01((top - area.Bottom()) / area.height)});
}

}  // namespace

void RefreshStageSelectLayout(const StageSelectController& controller, const ChapterData& chapter) {
    // Pending layout is settled first, since the steps below read sizes and rectangles.
    Layout::Update();
    const Widget root = controller.Root();
    const Insets safe = GetStageSelectSafeInsets(root);
    const Widget bar = controller.topBar;
    bar.Offsets({safe.left, bar->OffsetMin().y}, {-safe.right, bar->OffsetMax().y});
    FitMap(*controller.backgroundImage, chapter);

    const Widget container = controller.stageContainer;
    PlaceContainer(container, chapter);
    // Built after FitMap and PlaceContainer, as the constructor projects its points at once.
    const StagePath path(chapter, MapBackgroundUvToStageContainer(controller.backgroundImage, container));
    const std::vector<StageButton*> nodes = container->GetComponentsInChildren<StageButton>();
    PositionStageNodes(nodes, chapter, path);
    BuildRouteSegments(container, Count(nodes), path);
    FitCampaignRewardShadeBelowNodes(root.Find(kStarRewardBackdrop), nodes,
                                     CampaignStageMapLayout::IsCampaignChapter(chapter.chapterNumber));
    ScaleFactionRewardRailToSafeWidth(root);
}

void ScaleFactionRewardRailToSafeWidth(const Widget& root) {
    const Widget panel = root.Find(kFactionRewardPanel);
    if (!panel || !panel->IsActive()) return;
    // The panel stays as it was built; its content takes up the insets.
    const Insets safe = GetStageSelectSafeInsets(panel);
    // The bottom inset is applied with opposite signs to the two vertical edges, which shifts the
    // content without changing its height.
    const Widget content = panel[kFactionRailContent].Stretch({safe.left, -safe.bottom, safe.right, safe.bottom});
    // A content width of 1100 gives (1100 - 24) / 1280 = 0.84. From 1304 upwards it stays at full
    // size, and below about 997 it stops shrinking at 0.76.
    content.Scale(Clamp((content->Size().x - 24) / FactionRewardContentWidth, 0.76f, 1.f));
}

}  // namespace qv::CampaignStagePolish
