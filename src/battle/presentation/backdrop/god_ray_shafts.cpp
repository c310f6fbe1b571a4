#include "battle/presentation/backdrop/god_ray_shafts.h"

#include <algorithm>
#include <cmath>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "battle/presentation/backdrop/shaded_image.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"

namespace qv {

QV_COMPONENT(GodRayShafts);

void GodRayShafts::OnFirstFrame() {
    if (!rayTexture) rayTexture = Assets::LoadSprite("Rays0");
    _pulseTime = Time::Now();
    BuildShafts();
    Pulse();
}

void GodRayShafts::BuildShafts() {
    GetNode().DestroyChildren();
    _shafts.clear();
    for (int i = 0; i < shaftCount; ++i) {
        const float offset = i - (shaftCount - 1) / 2.0f;
        const Widget shaft = Widget(this)
                                 .Add("Shaft_" + std::to_string(i))
                                 .Centered(shaftSize, {shaftSpacing * offset, 0})
                                 .Rotation(baseAngleDeg + offset * angleSpreadDeg / std::max(shaftCount - 1, 1));
        auto& image = shaft.With<ShadedImage>();
        image.SetSprite(rayTexture);
        image.SetColor(tint.WithAlpha(baseAlpha));
        image.SetShades(under);
        _shafts.push_back({&image, Random::Range(0.0f, kTau)});
    }
}

void GodRayShafts::Update() {
    if (!_held) _pulseTime += Time::Delta();
    if (frameRate <= 0 || Time::Ticks(frameRate)) Pulse();
}

// Where its last step stood, which may be a few frames before now.
void GodRayShafts::Hold(bool held) {
    if (held && !_held) _pulseTime = _shownTime;
    _held = held;
}

void GodRayShafts::Pulse() {
    _shownTime = _pulseTime;
    const float phase = _pulseTime * kTau / std::max(pulsePeriod, 0.1f);
    for (const Shaft& shaft : _shafts) {
        if (shaft.image) shaft.image->SetAlpha(Clamp01(baseAlpha + pulseAmplitude * std::sin(phase + shaft.phase)));
    }
}

}  // namespace qv
