// Keeps the faction screen's controls clear of notches, whatever the shared safe-area policy says.
#pragma once

#include <vector>

#include "base/geometry.h"
#include "engine/scene/component.h"

namespace qv {

class FactionSafeArea : public Component {
public:
    // In pixels. A cutout at either side widens that side's inset, up to about a quarter of the screen.
    static Rect ResolveSafeArea(Vec2 screenSize, Rect reported, const std::vector<Rect>& cutouts = {});

private:
    void OnEnable() override { Apply(); }
    // Setting unchanged anchors costs nothing, so this needs no memory of the last screen.
    void LateUpdate() override { Apply(); }
    void Apply();
};

}  // namespace qv
