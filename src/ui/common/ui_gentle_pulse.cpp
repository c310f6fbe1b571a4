#include "ui/common/ui_gentle_pulse.h"

#include <cmath>

#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(UIGentlePulse);

void UIGentlePulse::OnEnable() {
    const Vec2 scale = GetNode().Scale();
    _baseScale = scale.Length() < 0.00001f ? Vec2{1, 1} : scale;
}

void UIGentlePulse::Update() {
    if (frameRate > 0 && !Time::Ticks(frameRate)) return;
    GetNode().SetScale(_baseScale * (1 + scaleAmplitude * std::sin(Time::Now() * speed)));
}

// Otherwise every hiding would leave the node a little larger or smaller for good.
void UIGentlePulse::OnDisable() { GetNode().SetScale(_baseScale); }

}  // namespace qv
