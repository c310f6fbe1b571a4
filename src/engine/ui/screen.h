// The surface that canvases cover. Screen space is pixels from the bottom-left corner, and is the nodes' world space:
// node.WorldRect() is a widget's place on screen and node.WorldToLocal(point) the way back.
#pragma once

#include "base/geometry.h"

namespace qv {

class Screen {
public:
    // 1920 × 1080 until the window says otherwise.
    static Vec2 Size();
    static float Width() { return Size().x; }
    static float Height() { return Size().y; }
    static Rect Bounds() { return Rect::FromMinMax({}, Size()); }
    // The part that no notch or rounded corner hides: all of it, on a desktop.
    static Rect SafeArea();

    static void SetSize(Vec2 pixels);
    // An empty rectangle means the whole screen.
    static void SetSafeArea(Rect pixels);
};

}  // namespace qv
