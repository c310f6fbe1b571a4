#include "engine/rig/rig_view.h"

#include <utility>

#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(RigView);

void RigView::Update() {
    if (!_rig) return;
    _unspent += Time::Delta();
    if (frameRate > 0 && !Time::Ticks(frameRate)) return;
    _rig->Advance(std::exchange(_unspent, 0.0f));
}

void RigView::Draw(const DrawContext& context) const {
    if (!_rig) return;
    _rig->Draw(context.list, context.transform * Transform2D::From({}, 0, {unitLength, unitLength}),
               context.tint * GetColor());
}

}  // namespace qv
