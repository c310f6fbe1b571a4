/*
 * Answers two kinds of question for the guide: whether a target can be seen or pressed now, and
 * where a dialog can stand without covering it. The first kind combines visible rectangles, a hit
 * test and drawing order. The second works on plain rectangles and returns a move for the caller
 * to apply, so nothing here shifts the dialog itself. Overlaps of up to half a square pixel count
 * as none, which lets a dialog exactly touch a margin despite rounding.
 */
#include "tutorial/overlay/target_geometry.h"

#include <algorithm>
#include <vector>

#include "engine/ui/ui.h"

namespace qv::TargetGeometry {
namespace {

bool IsWithin(Rect inner, Rect outer) {
    return inner.Left() >= outer.Left() && inner.Right() <= outer.Right() && inner.Bottom() >= outer.Bottom() &&
           inner.Top() <= outer.Top();
}

// One axis of the move. A span too long to fit is centred: 0 to 120 in an allowed 30 to 130 moves
// by 20, to 20 to 140, which shares the centre 80.
float MoveInto(float min, float max, float allowedMin, float allowedMax) {
    if (max - min > allowedMax - allowedMin) return (allowedMin + allowedMax - min - max) / 2;
    return min < allowedMin ? allowedMin - min : std::min(0.0f, allowedMax - max);
}

// Candidate places are tried this far apart, in pixels.
constexpr float kSearchStep = 8;

bool IsClearOfAll(Rect dialog, std::span<const Rect> keepClear) {
    for (const Rect& rect : keepClear) {
        if (RectOverlapArea(dialog, rect.Expanded(kTargetMargin)) > kNegligibleOverlap) return false;
    }
    return true;
}

// Where a node stands in the order of drawing: its canvas's sorting order, then its place in the tree.
struct DrawPlace {
    int order = 0;
    std::vector<int> path;  // sibling indices from the root

    // Paths compare index by index, and a path that is the start of another comes first. So {0, 2}
    // is below its child {0, 2, 1}, and both are below {0, 3}.
    bool operator>(const DrawPlace& other) const {
        return order != other.order ? order > other.order : path > other.path;
    }
};

DrawPlace DrawPlaceOf(const Node& node) {
    DrawPlace place;
    bool ordered = false;
    for (const Node* at = &node; at; at = at->Parent()) {
        place.path.push_back(at->SiblingIndex());
        const Canvas* canvas = at->GetComponent<Canvas>();
        // The nearest canvas at or above the node decides the order; canvases further up are
        // ignored.
        if (canvas && !ordered) place.order = canvas->SortingOrder();
        ordered = ordered || canvas;
    }
    std::ranges::reverse(place.path);
    return place;
}

// `node` is `root` or lies below it.
bool IsInSubtree(const Node& node, const Node& root) {
    for (const Node* at = &node; at; at = at->Parent()) {
        if (at == &root) return true;
    }
    return false;
}

// Below this a graphic is a catcher that the player does not see.
constexpr float kSeenAlpha = 0.05f;

bool IsSeen(const Node& node) {
    const Graphic* graphic = node.GetComponent<Graphic>();
    return graphic && graphic->Alpha() * CanvasGroup::Above(&node).alpha >= kSeenAlpha;
}

// A maximum below the minimum is raised to it, so a hole that reaches past the whole gives a strip
// of no size, not a negative one.
Rect Between(Vec2 min, Vec2 max) { return Rect::FromMinMax(min, {std::max(min.x, max.x), std::max(min.y, max.y)}); }

}  // namespace

bool IsLive(const Widget& target) { return target && target->IsActiveInHierarchy(); }

bool IsOutOfSight(const Node& target, Canvas& overlay) {
    if (!target.IsActiveInHierarchy()) return true;
    const Rect shown = Canvas::VisibleRect(target);
    if (shown.width <= 1 || shown.height <= 1) return true;
    const bool receives = overlay.ReceivesTaps();
    // The overlay lies over the target and would be hit first, so it is taken out of the hit test
    // and then given back its earlier setting.
    overlay.SetReceivesTaps(false);
    const Node* hit = Canvas::HitTest(shown.Center());
    overlay.SetReceivesTaps(receives);
    // A hit on the target's own child or on a parent that takes its taps is no cover, and neither
    // is hitting nothing.
    if (!hit || IsInSubtree(*hit, target) || IsInSubtree(target, *hit)) return false;
    // A target that takes no taps lets the test fall through to something behind it, so the hit
    // must also be drawn later to count as a cover.
    return IsSeen(*hit) && DrawPlaceOf(*hit) > DrawPlaceOf(target);
}

Rect ToCanvas(const Widget& canvas, Rect screenRect) { return canvas->WorldTransform().Inverse().Bounds(screenRect); }

float RectOverlapArea(Rect a, Rect b) {
    const Rect shared = a.Intersection(b);
    return shared.IsEmpty() ? 0 : shared.width * shared.height;
}

std::array<Rect, 4> Surround(Rect hole, Rect whole) {
    // The upper and lower strips take the full width and the side ones only the hole's height, so
    // they do not overlap. A hole from 40 to 60 both ways in a whole of 100 gives two strips of
    // 100 by 40 and two of 40 by 20.
    return {Between({whole.Left(), hole.Top()}, whole.Max()), Between(whole.Min(), {whole.Right(), hole.Bottom()}),
            Between({whole.Left(), hole.Bottom()}, {hole.Left(), hole.Top()}),
            Between({hole.Right(), hole.Bottom()}, {whole.Right(), hole.Top()})};
}

std::optional<Rect> TryGetReachableButtonScreenRect(const Ref<Button>& button) {
    if (Time::Scale() <= 0 || !button || !button->IsUsable()) return std::nullopt;
    if (!CanvasGroup::Above(&button->GetNode()).blocksTaps) return std::nullopt;
    // The part must be both unclipped and inside the safe area; a remnant one pixel wide or high
    // counts as nothing.
    const Rect reachable = Canvas::VisibleRect(button->GetNode()).Intersection(Screen::SafeArea());
    if (reachable.width <= 1 || reachable.height <= 1) return std::nullopt;
    return reachable;
}

Vec2 MoveClearOf(Rect dialog, Rect target, Rect allowed) {
    if (RectOverlapArea(dialog, target) <= kNegligibleOverlap) return {};
    const Rect avoid = target.Expanded(kTargetMargin);
    // The moves go up, down, right and left. On equal lengths the earlier one stays, since a later
    // one must be strictly shorter.
    const Vec2 moves[] = {{0, avoid.Top() - dialog.Bottom()},
                          {0, avoid.Bottom() - dialog.Top()},
                          {avoid.Right() - dialog.Left(), 0},
                          {avoid.Left() - dialog.Right(), 0}};
    std::optional<Vec2> shortest;
    for (const Vec2 move : moves) {
        const bool fits = IsWithin(Rect::FromCenter(dialog.Center() + move, dialog.Size()), allowed);
        if (fits && (!shortest || move.Length() < shortest->Length())) shortest = move;
    }
    return shortest.value_or(Vec2());
}

Vec2 MoveInto(Rect dialog, Rect allowed) {
    return {MoveInto(dialog.Left(), dialog.Right(), allowed.Left(), allowed.Right()),
            MoveInto(dialog.Bottom(), dialog.Top(), allowed.Bottom(), allowed.Top())};
}

std::optional<Vec2> NearestMoveClearOfAll(Rect dialog, std::span<const Rect> keepClear, Rect allowed) {
    if (IsWithin(dialog, allowed) && IsClearOfAll(dialog, keepClear)) return Vec2();
    // The places tried: a grid over the allowed area, and every place where the dialog touches the margin round one of
    // the rectangles, so that a gap just large enough is found.
    std::vector<float> xs{dialog.Left()}, ys{dialog.Bottom()};
    // A dialog larger than the allowed area gets no grid places on that axis, and the IsWithin
    // test below refuses the others, so the result is empty.
    for (float x = allowed.Left(); x + dialog.width <= allowed.Right(); x += kSearchStep) xs.push_back(x);
    for (float y = allowed.Bottom(); y + dialog.height <= allowed.Top(); y += kSearchStep) ys.push_back(y);
    for (const Rect& rect : keepClear) {
        const Rect avoid = rect.Expanded(kTargetMargin);
        xs.insert(xs.end(), {avoid.Right(), avoid.Left() - dialog.width});
        ys.insert(ys.end(), {avoid.Top(), avoid.Bottom() - dialog.height});
    }
    std::optional<Vec2> nearest;
    for (const float x : xs) {
        for (const float y : ys) {
            const Rect place{x, y, dialog.width, dialog.height};
            const Vec2 move = Vec2(x, y) - dialog.Min();
            // The cheap length test comes first and spares the overlap tests for places that could
            // not win.
            if (nearest && move.Length() >= nearest->Length()) continue;
            if (IsWithin(place, allowed) && IsClearOfAll(place, keepClear)) nearest = move;
        }
    }
    return nearest;
}

}  // namespace qv::TargetGeometry
