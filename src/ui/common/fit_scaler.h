// Scales its node evenly, so that a design of a fixed size fits inside the parent.
#pragma once

#include "base/geometry.h"
#include "base/record.h"
#include "engine/scene/component.h"

namespace qv {

class FitScaler : public Component {
public:
    Vec2 designSize{1920, 1080};
    // Keeps the design's width but takes all of the parent's height at that scale, so that a layout anchored to its
    // top and bottom reaches down a window taller than the design (4:3) instead of leaving bands above and below.
    bool fillHeight = false;
    // The same across: with both, the node fills its parent, scaled up as far as the design fits, and a layout
    // anchored to all four sides spreads over the room the scale leaves.
    bool fillWidth = false;
    QV_RECORD(designSize, fillHeight, fillWidth)

    void Apply();

private:
    void OnEnable() override { Apply(); }
    // Setting an unchanged scale costs nothing, so this needs no memory of the last fit.
    void LateUpdate() override { Apply(); }
};

}  // namespace qv
