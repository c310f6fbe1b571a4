/*
 * Moves and fades the guild screen's decorations frame by frame. Each component works out its
 * state from the unscaled clock or summed unscaled deltas, then writes it to its node or graphic.
 */
#include "guild/ui/guild_backdrop.h"

#include <cmath>

#include "base/math.h"
#include "base/time.h"
#include "engine/scene/node.h"
#include "engine/scene_file/component_type.h"

namespace qv {
namespace {

float Smooth(float x) { return x * x * (3 - 2 * x); }

}  // namespace

QV_COMPONENT(Ember);
QV_COMPONENT(UiPulse);
QV_COMPONENT(UiSweep);

void Ember::OnCreate() { _y = GetNode().Position().y; }

// Fades over the outer 15% at each end. From -560 to 560, y = -476 gives p = 0.075, half of the
// fade, so 0.5. A zero span gives 0.
float Ember::FadeAt(float y) const {
    const float span = topY - bottomY;
    const float p = span == 0 ? 0 : Clamp01((y - bottomY) / span);
    return std::min(Smooth(Clamp01(p / 0.15f)), Smooth(Clamp01((1 - p) / 0.15f)));
}

void Ember::Update() {
    _y += speed * Time::UnscaledDelta();
    if (_y > topY) _y -= std::max(1.0f, topY - bottomY);
    const float clock = Time::UnscaledNow();
    GetNode().SetPosition({baseX + swayAmp * std::sin(clock * swayFreq + phase), _y});
    if (Graphic* graphic = GetNode().GetComponent<Graphic>()) {
        graphic->SetAlpha(FadeAt(_y) * maxAlpha * (0.55f + 0.45f * std::sin(clock * 0.9f + phase * 1.7f)));
    }
}

void UiPulse::OnEnable() {
    // Taken once, since enabling again in mid-pulse would make the swollen scale the new base.
    if (_remembered) return;
    _baseScale = GetNode().Scale();
    _remembered = true;
}

void UiPulse::Update() {
    const float s = (std::sin(Time::UnscaledNow() * speed + phase) + 1) / 2;
    if (target) target->SetAlpha(min + (max - min) * s);
    if (scaleAmp > 0) GetNode().SetScale(_baseScale * (1 + s * scaleAmp));
}

void UiSweep::Update() {
    _elapsed += Time::UnscaledDelta();
    const float q = std::fmod(_elapsed, period) / period;
    // With the defaults it glides for 1.36 of 3.4 seconds, then waits 120 past toX.
    const float x = q < sweepFraction ? fromX + (toX - fromX) * Smooth(q / sweepFraction) : toX + 120;
    GetNode().SetPosition({x, y});
}

}  // namespace qv
