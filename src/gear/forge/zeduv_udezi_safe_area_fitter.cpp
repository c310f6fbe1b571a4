/*
 * Refits the root when configured and again in each late update, first turning the safe area into
 * the canvas's own coordinates, since the scale is measured there.
 */
#include "gear/forge/zeduv_udezi_safe_area_fitter.h"

#include "base/math.h"
#include "engine/ui/screen.h"

namespace qv {

void ZeduvUdeziSafeAreaFitter::Configure(const Widget& safeRoot, const Widget& canvas) {
    _safeRoot = safeRoot;
    _canvas = canvas;
    Apply();
}

void ZeduvUdeziSafeAreaFitter::Apply() {
    if (!_safeRoot || !_canvas) return;
    Rect area = Screen::SafeArea();
    // A safe area less than one unit wide or high counts as missing.
    if (area.width < 1 || area.height < 1) area = Screen::Bounds();
    const Vec2 min = _canvas->WorldToLocal(area.Min());
    const Vec2 max = _canvas->WorldToLocal(area.Max());
    const Vec2 available = max - min;
    const float scale = std::min(available.x / ReferenceSize.x, available.y / ReferenceSize.y);
    // With 1440 × 1080 available, the scale is min(0.75, 1) = 0.75.
    _safeRoot.Centered(ReferenceSize, (min + max) * 0.5f).Scale(Clamp(scale, 0.01f, 1.0f));
}

}  // namespace qv
