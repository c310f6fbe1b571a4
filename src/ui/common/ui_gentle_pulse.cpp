#include "ui/common/ui_gentle_pulse.h"

#include <algorithm>
#include <cmath>

#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(UIGentlePulse);

void UIGentlePulse::OnEnable() {
    const Vec2 scale = GetNode().Scale();
    _baseScale = scale.Length() < 0.00001f ? Vec2{1, 1} : scale;
    _shown = 1;
}

void UIGentlePulse::Update() {
    if (frameRate > 0 && !Time::Ticks(frameRate)) return;
    const float pulse = 1 + scaleAmplitude * std::sin(Time::Now() * speed);
    if (visibleStep > 0 && !MovesVisibly(pulse)) return;
    _shown = pulse;
    GetNode().SetScale(_baseScale * pulse);
}

// The corners move away from the pivot, or towards it, in proportion to the scale.
bool UIGentlePulse::MovesVisibly(float pulse) const {
    if (std::abs(_shown) < 0.00001f) return true;
    const Rect shown = GetNode().WorldRect();
    const Vec2 pivot = GetNode().WorldPosition();
    const float reach = std::max(
        {pivot.x - shown.x, shown.x + shown.width - pivot.x, pivot.y - shown.y, shown.y + shown.height - pivot.y});
    return reach * std::abs(pulse / _shown - 1) >= visibleStep;
}

// Otherwise every hiding would leave the node a little larger or smaller for good.
void UIGentlePulse::OnDisable() { GetNode().SetScale(_baseScale); }

}  // namespace qv
