/*
 * Sizes the backdrop from the canvas's present size, at Configure and again in each late update,
 * so it follows a canvas that changes.
 */
#include "gear/forge/zeduv_udezi_background_fitter.h"

namespace qv {

void ZeduvUdeziBackgroundFitter::Configure(const Widget& background, const Widget& canvas) {
    _background = background;
    _canvas = canvas;
    Apply();
}

void ZeduvUdeziBackgroundFitter::Apply() {
    if (!_background || !_canvas) return;
    const Ref<Image> image = _background;
    const Vec2 picture = image && image->GetSprite() ? image->GetSprite().Size() : Vec2{};
    const float aspect = picture.y > 0 ? picture.x / picture.y : 16.0f / 9;
    const Vec2 area = _canvas->Size();
    // A 1000 × 1000 canvas under a 2:1 picture gives 2000 × 1000.
    const float width = std::max(area.x, area.y * aspect);
    _background.Centered({width, width / aspect});
}

}  // namespace qv
