// The frame that the story log and the backstories share: a dim, a window with a close button, and a list that scrolls.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv {

// It closes itself, and lasts across scene loads until then.
struct StoryWindow {
    static constexpr Color kTitleGold{1, 0.85f, 0.3f, 1};
    static constexpr Color kQuietText{0.78f, 0.8f, 0.92f, 1};
    static constexpr Color kLockedText{0.6f, 0.58f, 0.7f, 1};

    // `headerHeight` is left free above the list.
    static StoryWindow Open(std::string name, int sortingOrder, float width, float headerHeight);

    Widget root;
    Widget window;
    Widget list;
};

}  // namespace qv
