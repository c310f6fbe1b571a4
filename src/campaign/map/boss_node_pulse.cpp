/*
 * Drives the glow's alpha and the ring's size from one sine wave on unscaled time, which does not
 * slow with the game's time scale.
 */
#include "campaign/map/boss_node_pulse.h"

#include <cmath>

#include "base/time.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(BossNodePulse);

void BossNodePulse::Update() {
    // Shifts the sine from -1..1 to 0..1, so with the defaults alpha runs from 0.3 to 0.42.
    const float phase = (std::sin(Time::UnscaledNow() * speed) + 1) / 2;
    if (glow) glow->SetAlpha(glowBaseAlpha + phase * glowAmp);
    if (ring && ringBaseSize.Length() > 1) ring.Size(ringBaseSize * (1 + 0.035f * phase));
}

}  // namespace qv
