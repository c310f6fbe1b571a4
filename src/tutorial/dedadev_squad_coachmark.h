// The squad lesson's light pointer: a faint dim, a pulsing frame round one target, and a callout. It takes no taps,
// hides when its target does, and goes with its scene.
#pragma once

#include <string_view>
#include <vector>

#include "engine/ui/widget.h"

namespace qv::DedadevSquadCoachmark {

// The callout takes the nearest place that leaves `keepInView` uncovered, when there is one.
void Show(const Widget& target, std::string_view eyebrow, std::string_view instruction,
          std::vector<Widget> keepInView = {});
void Hide();
void Nudge();
bool IsShowing();

}  // namespace qv::DedadevSquadCoachmark
