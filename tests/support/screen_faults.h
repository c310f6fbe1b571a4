// What a player would find wrong with the screen as it stands: text too small to read, cut off, running out of its
// box or lying over other text, and a popup that does not wear the game's frame. Each fault is one line that names the
// text or node, and where it is in a screenshot's pixels. An amount of four digits or more is written in groups
// ("1,000"), as everywhere else. A button that cannot be pressed wears the gray face, not a live one.
#pragma once

#include <string>
#include <vector>

namespace qv::test {

struct ScreenFault {
    enum class Kind { SmallText, CutOff, Overlap, Unframed, Ungrouped, Outside, LockedLooksLive };
    Kind kind;
    std::string line;
};

// Only what the player reads now counts: text under a popup's dimmer, or hidden by something drawn over it, does not.
// `smallestText` is the least height in pixels of the smallest size that a text draws, its markup's included.
std::vector<ScreenFault> FindScreenFaults(float smallestText);

// The least readable size for a window: 11 pixels from 1280 wide up, 10 on a narrower one (1024 × 768), whose canvases
// scale everything down a little further.
float SmallestReadableText(int windowWidth);

}  // namespace qv::test
