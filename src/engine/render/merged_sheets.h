// Sheets of one plain colour over a whole surface, as a screen's flashes, that follow one another with only smaller
// shapes between them. Outside what those shapes reach, nothing lies between the sheets, so one sheet of their colours
// laid over one another paints what they would, a rounding apart; within it they are painted as they are.
#pragma once

#include "engine/render/draw_list.h"

namespace qv {

// Rewrites `list`, drawn into `surface`, so that each pixel outside the shapes between its first sheet and its last is
// painted once by the sheets, not once for each. A list with fewer than two sheets, or whose shapes between them reach
// all of the surface, is left as it is. True where it rewrote the list.
bool MergeSheets(DrawList& list, const DrawList::Scissor& surface);

}  // namespace qv
