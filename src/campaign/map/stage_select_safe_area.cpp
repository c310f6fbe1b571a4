/*
 * Turns the device's safe area into canvas insets for the map's controls, and shifts the reward
 * rail past the left edge's obstacles on each update.
 */
#include "campaign/map/stage_select_safe_area.h"

#include "base/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace qv {

Rect GetValidStageSelectSafeArea() {
    const Rect safe = Screen::SafeArea();
    // Half a pixel is allowed for rounding: on a screen 1080 high, a top of 1080.4 still counts as
    // inside.
    const bool onScreen =
        safe.x >= 0 && safe.y >= 0 && safe.Right() <= Screen::Width() + 0.5f && safe.Top() <= Screen::Height() + 0.5f;
    return !safe.IsEmpty() && onScreen ? safe : Screen::Bounds();
}

Insets GetStageSelectSafeInsets(const Widget& reference) {
    const Canvas* canvas = Canvas::RootOf(*reference);
    if (!canvas) return {};
    const Rect safe = GetValidStageSelectSafeArea();
    // Pixels to canvas units: 90 pixels at a scale of 1.5 give 60. The lower bound avoids dividing
    // by zero.
    const auto units = [&](float pixels) { return std::max(pixels, 0.f) / std::max(canvas->ScaleFactor(), 0.01f); };
    return {units(safe.Left()), units(Screen::Height() - safe.Top()), units(Screen::Width() - safe.Right()),
            units(safe.Bottom())};
}

void StageSelectRewardRailSafeArea::Configure(Vec2 basePosition) {
    _basePosition = basePosition;
    ApplyNow();
}

void StageSelectRewardRailSafeArea::ApplyNow() {
    const Node* parent = GetNode().Parent();
    if (!parent || Screen::Width() < 1) return;
    const float edge = ResolveLeftProtectedEdgePixels(Screen::Size(), Screen::SafeArea());
    // Always measured from the base position, so repeated updates do not add up.
    GetNode().SetPosition(_basePosition + Vec2{edge * parent->Size().x / Screen::Width(), 0});
}

// On a 2400 by 1080 screen the margin is 12.96, so a left cutout ending at 80 moves the edge to
// 92.96; an edge beyond 840 is dropped.
float StageSelectRewardRailSafeArea::ResolveLeftProtectedEdgePixels(Vec2 screenSize, Rect safeArea,
                                                                    const std::vector<Rect>& cutouts) {
    const float width = std::max(screenSize.x, 1.f);
    const float margin = Clamp(screenSize.y * 0.012f, 8.f, 24.f);
    float edge = safeArea.IsEmpty() ? 0 : std::max(safeArea.x, 0.f);
    for (const Rect& cutout : cutouts) {
        if (!cutout.IsEmpty() && cutout.Center().x <= width * 0.25f) edge = std::max(edge, cutout.Right() + margin);
    }
    // No real notch is that deep.
    return edge > width * 0.35f ? 0 : edge;
}

}  // namespace qv
