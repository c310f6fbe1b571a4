// Where the toast's bubble stands, and what of a popup it lies over.
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"

namespace qv {
class Node;
}

namespace qv::test {

// The bubble's place on screen; empty while no message shows.
Rect ToastBubbleRect();

// The pictures of the popup under `popup` (its panel, title, buttons and whatever else it draws, but not its dimmer
// over the whole screen) that the bubble of a message on screen lies over, by their paths.
std::vector<std::string> WhatTheToastCovers(const Node& popup);

}  // namespace qv::test
