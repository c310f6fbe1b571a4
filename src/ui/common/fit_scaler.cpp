#include "ui/common/fit_scaler.h"

#include <algorithm>

#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT_AS(FitScaler, "FitScaler", "designSize");

namespace {

// Less than this to spare is a rounding of the fit, not a taller window: the design keeps its own height there.
constexpr float kLeastGrowth = 1;

}  // namespace

void FitScaler::Apply() {
    const Node* parent = GetNode().Parent();
    if (!parent || parent->LocalRect().IsEmpty()) return;
    const Vec2 room = parent->Size();
    const bool hasDesign = designSize.x > 0 && designSize.y > 0;
    const float scale = hasDesign ? std::min(room.x / designSize.x, room.y / designSize.y) : 1;
    const Widget node = Widget(this).Scale(scale).Position({});
    if (!fillHeight || !hasDesign) return;
    const float height = room.y / scale;
    node.Size({designSize.x, height > designSize.y + kLeastGrowth ? height : designSize.y});
}

}  // namespace qv
