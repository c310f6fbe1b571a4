#include "ui/common/fit_scaler.h"

#include <algorithm>

#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT_AS(FitScaler, "FitScaler", "designSize");

void FitScaler::Apply() {
    const Node* parent = GetNode().Parent();
    if (!parent || parent->LocalRect().IsEmpty()) return;
    const Vec2 room = parent->Size();
    const bool hasDesign = designSize.x > 0 && designSize.y > 0;
    Widget(this).Scale(hasDesign ? std::min(room.x / designSize.x, room.y / designSize.y) : 1).Position({});
}

}  // namespace qv
