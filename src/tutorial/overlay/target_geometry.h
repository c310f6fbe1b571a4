// Measuring what a guide points at, and keeping its dialog out of the way. Rectangles are screen pixels unless a canvas
// is named.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "engine/ui/canvas.h"
#include "engine/ui/widget.h"

namespace qv::TargetGeometry {

// Exists and is active in the hierarchy.
bool IsLive(const Widget& target);
// Nothing of `target` is left on screen, or something visible that catches taps is drawn over the middle of what is
// left, as a popup that opened over it. The guide's own canvas, `overlay`, is looked through.
bool IsOutOfSight(const Node& target, Canvas& overlay);
Rect ToCanvas(const Widget& canvas, Rect screenRect);
float RectOverlapArea(Rect a, Rect b);
// The four rectangles that fill `whole` round `hole`: above, below, left and right.
std::array<Rect, 4> Surround(Rect hole, Rect whole);

// What the player can press of a button now; nothing while the game is paused.
std::optional<Rect> TryGetReachableButtonScreenRect(const Ref<Button>& button);

// The shortest move along one axis that takes `dialog` clear of `target` and leaves it within `allowed`; zero when it
// is clear already or there is no such move.
Vec2 MoveClearOf(Rect dialog, Rect target, Rect allowed);
// The move that brings `dialog` within `allowed`, or centres it on an axis where it is too large.
Vec2 MoveInto(Rect dialog, Rect allowed);
// The shortest move that leaves `dialog` within `allowed` and `kTargetMargin` clear of every one of `keepClear`;
// nothing when there is no such place.
std::optional<Vec2> NearestMoveClearOfAll(Rect dialog, std::span<const Rect> keepClear, Rect allowed);

inline constexpr float kTargetMargin = 18;
inline constexpr float kNegligibleOverlap = 0.5f;

}  // namespace qv::TargetGeometry
