#include "ui/common/fit_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT_AS(FitScaler, "FitScaler", "designSize");

namespace {

// Less than this to spare is a rounding of the fit, not a taller or wider window: the design keeps its own size there.
constexpr float kLeastGrowth = 1;
// A scale this near to one is the canvas's rounding of a design that fits as it stands.
constexpr float kNearlyOne = 1e-4f;

float Filled(bool fill, float room, float design) { return fill && room > design + kLeastGrowth ? room : design; }

}  // namespace

void FitScaler::Apply() {
    const Node* parent = GetNode().Parent();
    if (!parent || parent->LocalRect().IsEmpty()) return;
    const Vec2 room = parent->Size();
    const bool hasDesign = designSize.x > 0 && designSize.y > 0;
    float scale = hasDesign ? std::min(room.x / designSize.x, room.y / designSize.y) : 1;
    if (fillWidth && std::abs(scale - 1) < kNearlyOne) scale = 1;
    const Widget node = Widget(this).Scale(scale).Position({});
    if (!hasDesign || !(fillHeight || fillWidth)) return;
    node.Size({Filled(fillWidth, room.x / scale, designSize.x), Filled(fillHeight, room.y / scale, designSize.y)});
}

}  // namespace qv
