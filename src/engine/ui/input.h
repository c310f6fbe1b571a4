// The player's input. The window or the driver feeds events; the next frame hands them to the widgets, before any
// Update, and keeps their traces for the rest of that frame.
#pragma once

#include <string>

#include "base/geometry.h"

namespace qv {

enum class Key { None, Back, Enter, Backspace, Delete, Left, Right, Home, End, Paste };

struct InputEvent {
    enum class Kind { PointerMove, PointerDown, PointerUp, Wheel, Key, Text };

    Kind kind = Kind::PointerMove;
    Vec2 position = {};  // screen pixels; for the pointer and the wheel
    Vec2 wheel = {};     // notches; up and right are positive
    Key key = Key::None;
    std::string text = {};  // what was typed or pasted
};

class Input {
public:
    static void Feed(InputEvent event);
    // An input field has the focus.
    static bool WantsText();

    static Vec2 PointerPosition();
    static bool IsPointerDown();
    // These are true for one frame.
    static bool PointerWentDown();
    static bool PointerWentUp();
    static bool BackPressed();
    static bool AnyKeyPressed();
};

}  // namespace qv
