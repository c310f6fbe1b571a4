/*
 * Picks a rectangle for the toggle by measuring what already stands on the canvas. Find converts
 * the reward tiles and stage nodes to canvas units, pads them, and builds a band above the star
 * track. FindGap then searches first the corner beside the tiles, then that band. Widgets are
 * measured at the moment of the call, so their layout has to be settled before it. Y grows upwards
 * throughout.
 */
#include "campaign/map/difficulty_toggle_slot.h"

#include "base/collections.h"
#include "campaign/campaign_context.h"
#include "campaign/map/stage_button.h"
#include "campaign/map/stage_map_placement.h"
#include "campaign/map/stage_select_safe_area.h"
#include "campaign/stars/star_reward_track.h"

namespace qv::DifficultyToggleSlot {
namespace {

constexpr const char* StageSelectRootName = "StageSelect_GUIPro";
constexpr float StageSelectRewardShadeFallbackTop = 255;
constexpr float StageSelectRewardShadeGap = 8;
constexpr float StageSelectRewardTileVisualClearance = 18;
constexpr float StageSelectNodeVisualClearance = 24;
constexpr float StageSelectBottomTrimOverhang = 12;
constexpr float StageSelectRightGutter = 24;

Rect BoundsIn(const Widget& space, const Widget& widget) {
    return space->WorldTransform().Inverse().Bounds(widget->WorldRect());
}

// The row of the selected tier's reward tiles; nothing when the map has no track.
std::optional<Rect> TileBounds(const Widget& canvas, const Widget& root) {
    using namespace CampaignStagePolish;
    const Widget tiles =
        root.Find(CampaignContext::IsHardCampaign() ? kHardRewardPanel : kStageRewardPanel).Find("TilesRow");
    if (!tiles) return std::nullopt;
    Rect bounds = BoundsIn(canvas, tiles);
    // Active tiles may reach outside the row's own rectangle, so each widens the bounds, and
    // inactive ones take no room.
    for (Node* tile : tiles->ChildList()) {
        if (tile->IsActive()) bounds = bounds.Union(BoundsIn(canvas, tile));
    }
    return bounds.Expanded(StageSelectRewardTileVisualClearance);
}

// The lowest strip that clears the star track, between the safe edges.
Rect BandAboveTrack(const Widget& canvas, const Widget& root, const std::optional<Rect>& tiles) {
    const Rect screen = canvas->LocalRect();
    const Rect safe = GetStageSelectSafeInsets(canvas).Shrink(screen);
    const Widget shade = root.Find(CampaignStagePolish::kStarRewardBackdrop);
    float floor = shade ? BoundsIn(canvas, shade).Top() : screen.Bottom() + StageSelectRewardShadeFallbackTop;
    if (tiles) floor = std::max(floor, tiles->Top());
    // With neither shade nor tiles the floor is 255 above the screen's bottom, so the band starts
    // at 255 + 8 + 12 = 275, unless the safe edge lies higher than 263. The overhang is added
    // after the maximum, so it applies in both cases.
    const float bottom = std::max(safe.Bottom(), floor + StageSelectRewardShadeGap) + StageSelectBottomTrimOverhang;
    return {safe.x + StageSelectRightGutter, bottom, safe.width - 2 * StageSelectRightGutter, StageSelectHeight};
}

Rect RightEndOf(Rect band, float left, float right) {
    const float width = std::min(StageSelectPreferredWidth, right - left);
    return {right - width, band.y, width, band.height};
}

}  // namespace

// In a band from 0 to 1000 with one obstacle from 400 to 500, both gaps are cut to 360 wide, at x
// 40 and x 640. The later one wins the tie, giving x 640.
std::optional<Rect> FindGap(Rect band, std::vector<Rect> obstacles) {
    obstacles = Filter(obstacles, [&](const Rect& obstacle) { return obstacle.Overlaps(band); });
    StableSort(obstacles, [](const Rect& a, const Rect& b) { return a.x < b.x; });
    // A zero-width obstacle at the band's end closes the last gap, so the loop needs no extra step
    // for it.
    obstacles.push_back({band.Right(), 0, 0, 0});

    Rect best;
    float left = band.Left();
    for (const Rect& obstacle : obstacles) {
        const Rect gap = RightEndOf(band, left, obstacle.Left());
        if (gap.width >= best.width) best = gap;
        // An obstacle may end inside an earlier, wider one, so the edge must never move back to
        // the left.
        left = std::max(left, obstacle.Right());
    }
    return best.width >= StageSelectMinimumWidth ? std::optional(best) : std::nullopt;
}

Rect Find(const Widget& canvas) {
    const Widget root = canvas.Find(StageSelectRootName);
    const std::optional<Rect> tiles = TileBounds(canvas, root);
    const Rect band = BandAboveTrack(canvas, root, tiles);
    std::vector<Rect> nodes;
    for (const StageButton* node : canvas->GetComponentsInChildren<StageButton>())
        nodes.push_back(BoundsIn(canvas, node).Expanded(StageSelectNodeVisualClearance));
    if (tiles) {
        const Rect corner{tiles->Right(), tiles->Center().y - band.height / 2, band.Right() - tiles->Right(),
                          band.height};
        // A corner narrower than the minimum width gives nothing here, and the search moves on to
        // the band.
        if (const std::optional<Rect> slot = FindGap(corner, nodes)) return *slot;
    }
    // When the nodes leave no gap, the toggle takes the band's right end even though it may cover
    // one.
    return FindGap(band, nodes).value_or(RightEndOf(band, band.Left(), band.Right()));
}

}  // namespace qv::DifficultyToggleSlot
