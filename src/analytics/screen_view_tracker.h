// Follows the active scene, and reports each change with the time spent on the screen before.
#pragma once

#include <string>
#include <string_view>

#include "analytics/gameplay_events.h"

namespace qv {
namespace ScreenViewTracker {

void Install();

const std::string& CurrentScreen();
const std::string& PreviousScreen();
float SecondsOnCurrentScreen();

void TrackOverlay(std::string_view overlayName, std::string_view action = {}, OptionalText context = {});

}  // namespace ScreenViewTracker
}  // namespace qv
