// Where two draw lists for the same target would paint different pixels, as a few rectangles, so that a frame need
// repaint only those.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// Past this many, the nearest are joined.
constexpr std::size_t kMostChangedRegions = 64;

// Empty when both paint the same picture. Each region lies within the target and none overlaps another; when they
// would cover most of it, the one region is the whole target. With `pairs`, it also tells, for each triangle of `after`
// in order, where the same triangle stands in `before`, or -1 for one that is new or has changed. With `bandRows`, a
// triangle changes only what it reaches in each band of so many rows, as a long turned shape does; what changed in a
// band joins only what lies near it there, and a part that spans the very columns of one below it grows over it. A
// triangle that shows another picture of a render target at the same corners changes only what it shows of the
// pixels where the target's two pictures differ, where the target knows them. A list that moves some of its triangles
// whole (see DrawList::MoveAddedWhole) differs everywhere from any other, and one after it is compared with it as it
// shows, what it moves whole moved.
std::vector<DrawList::Scissor> ChangedRegions(const DrawList& before, const DrawList& after, int width, int height,
                                              std::vector<std::int32_t>* pairs = nullptr, int bandRows = 0);

// The regions joined, the nearest first, until there are at most `most`; none overlaps another.
std::vector<DrawList::Scissor> JoinedRegions(std::span<const DrawList::Scissor> regions, std::size_t most);

// As JoinedRegions, for a few rectangles that need only hold the regions, as those a window shows: the regions are
// first joined within the cells of a coarse grid over the target, each by its middle, which costs a pass over them
// where weighing every pair of dozens of regions cost far more than the few rectangles save.
std::vector<DrawList::Scissor> RoughlyJoinedRegions(std::span<const DrawList::Scissor> regions, std::size_t most,
                                                    int width, int height);

}  // namespace qv
