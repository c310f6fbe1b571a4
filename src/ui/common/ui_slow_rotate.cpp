/*
 * Adds the frame's share of the spin to the node's present rotation and wraps it at 360.
 */
#include "ui/common/ui_slow_rotate.h"

#include "base/math.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT_AS(UISlowRotate, "UISlowRotate", "degreesPerSecond");

void UISlowRotate::Update() {
    GetNode().SetRotation(Wrap(GetNode().Rotation() + degreesPerSecond * Time::Delta(), 360));
}

}  // namespace qv
