// Keeps the boss command centre's left and right edges clear of display cut-outs. Its top and bottom keep their
// offsets.
#pragma once

#include <vector>

#include "base/geometry.h"
#include "engine/scene/component.h"
#include "ui/common/safe_area.h"

namespace qv {

class BossCommandCenterSafeArea : public Component {
public:
    static constexpr float ContentClearance = 14;
    static constexpr int InitialRefreshFrames = 30;

    // In pixels: the horizontal part of the screen that the content may use, or the whole screen when what is left
    // would be narrower than 60 % of it.
    static Rect ResolveHorizontalSafeArea(Vec2 screenSize, Rect safeArea, const std::vector<Rect>& cutouts);

    void Configure(Vec2 baseOffsetMin, Vec2 baseOffsetMax);
    void ApplyNow();

private:
    void OnEnable() override;
    void Update() override;
    bool ScreenChanged() const;

    Vec2 _baseOffsetMin;
    Vec2 _baseOffsetMax;
    FittedScreen _fitted;
    Vec2 _lastParent{-1, -1};
    int _refreshFramesLeft = 0;
    bool _configured = false;
};

}  // namespace qv
