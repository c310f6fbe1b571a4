// The stage map paints the whole screen, and keeps only its controls clear of notches and rounded corners.
#pragma once

#include <vector>

#include "engine/ui/widget.h"

namespace qv {

// In pixels. The whole screen when the device reports something impossible.
Rect GetValidStageSelectSafeArea();
// How far that lies inside the screen, in the units of the widget's canvas.
Insets GetStageSelectSafeInsets(const Widget& reference);

// Pushes the dungeon's reward rail to the right, past whatever hides the screen's left edge.
class StageSelectRewardRailSafeArea : public Component {
public:
    // Where the rail stands when nothing is in its way.
    void Configure(Vec2 basePosition);
    void ApplyNow();
    static float ResolveLeftProtectedEdgePixels(Vec2 screenSize, Rect safeArea, const std::vector<Rect>& cutouts = {});

private:
    void Update() override { ApplyNow(); }

    Vec2 _basePosition;
};

}  // namespace qv
