// Finding the difficulty toggle a place on the stage map: beside the star track if there is room, else above it, as
// far right as the nodes allow.
#pragma once

#include <optional>
#include <vector>

#include "engine/ui/widget.h"

namespace qv::DifficultyToggleSlot {

inline constexpr float StageSelectMinimumWidth = 300;
inline constexpr float StageSelectPreferredWidth = 360;
inline constexpr float StageSelectHeight = 76;

// The toggle's rectangle in the canvas's own units.
Rect Find(const Widget& canvas);
// The rightmost gap between the obstacles that takes the toggle at its full width, or else the widest that takes it
// at all.
std::optional<Rect> FindGap(Rect band, std::vector<Rect> obstacles);

}  // namespace qv::DifficultyToggleSlot
