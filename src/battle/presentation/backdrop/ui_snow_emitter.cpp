/*
 * Scatters the flakes over the canvas once, then moves each down at its own speed while it swings
 * about a fixed centre line, and draws them as quads of one sprite. A flake that falls out below
 * is reused at the top, so the count never changes.
 */
#include "battle/presentation/backdrop/ui_snow_emitter.h"

#include <cmath>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "engine/ui/mesh.h"
#include "engine/ui/widget.h"

namespace qv {

Vec2 UISnowEmitter::HalfArea() const { return Widget(this).RootCanvas()->Size() / 2; }

void UISnowEmitter::OnFirstFrame() {
    const Vec2 half = HalfArea();
    for (int i = 0; i < flakeCount; ++i) {
        const Vec2 position{Random::Range(-half.x, half.x), Random::Range(-half.y, half.y)};
        _flakes.push_back({.position = position,
                           .size = Random::Range(minSize, maxSize),
                           .rotation = 0,
                           .fallSpeed = Random::Range(fallSpeedMin, fallSpeedMax),
                           .driftPhase = Random::Range(0.0f, kTau),
                           .driftPeriod = Random::Range(driftPeriodMin, driftPeriodMax),
                           .driftAmp = Random::Range(0.4f * driftAmplitude, driftAmplitude),
                           .rotateSpeed = Random::Range(-rotationSpeed, rotationSpeed),
                           .baseX = position.x});
    }
}

void UISnowEmitter::Update() {
    const Vec2 half = HalfArea();
    for (Flake& flake : _flakes) {
        flake.position.y -= flake.fallSpeed * Time::Delta();
        // Only the height and the centre line change here. At the default largest size of 28, a
        // turned flake reaches about 20 from its middle, so both margins hide the jump; above
        // about 42, corners could pop in at the top.
        if (flake.position.y < -40 - half.y) {
            flake.baseX = Random::Range(-half.x, half.x);
            flake.position.y = half.y + 30;
        }
        // The phase is added as seconds, before the division by the period: 1.25 with a period of
        // 5 is a quarter of a swing.
        const float sway = std::sin((Time::Now() + flake.driftPhase) * kTau / flake.driftPeriod);
        flake.position.x = flake.baseX + flake.driftAmp * sway;
        flake.rotation += flake.rotateSpeed * Time::Delta();
    }
}

void UISnowEmitter::BuildMesh(Mesh& mesh, Rect rect) const {
    mesh.texture = flakeSprite.GetTexture();
    for (const Flake& flake : _flakes) {
        mesh.quads.push_back(MakeQuad(Transform2D::From(rect.Center() + flake.position, flake.rotation),
                                      Rect::FromCenter({}, {flake.size, flake.size}), flakeSprite.Uv(), tint));
    }
}

}  // namespace qv
