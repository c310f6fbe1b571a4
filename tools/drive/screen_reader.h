// What the driver sees of the interface: its texts, its tree, and where a target is. Points come in the engine's
// pixels (y up); the descriptions are written in a screenshot's (y down).
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"

namespace qv::ScreenReader {

// Throws DriverError when there is no such target on screen.
Vec2 Locate(const std::string& target);
// The middle of every button that a tap would press.
std::vector<Vec2> ReachableButtons();

// A visible text as a player sees it: where, at what height in pixels once shrunk to fit, and whether it is cut off.
struct ShownText {
    std::string text;
    Rect screenRect;
    float pixelSize = 0;
    bool cut = false;
};
std::vector<ShownText> ShownTexts();

bool Sees(const std::string& text);
std::vector<std::string> Texts();
// The complaint about a text that is not there, with those that are.
std::string NotSeen(const std::string& text);

// A line for each visible text, and for each node.
std::string DescribeTexts();
std::string DescribeTree();

}  // namespace qv::ScreenReader
