// A fixed field of embers, motes, fireflies or snow that takes the place of one backdrop layer. A particle that leaves
// the node comes back from the far edge.
#pragma once

#include <vector>

#include "battle/rules/stage_data.h"
#include "engine/ui/graphic.h"

namespace qv {

class UIAmbientParticleEmitter : public Graphic {
public:
    struct Particle {
        Vec2 position;  // from the middle of the node
        Vec2 velocity;
        Vec2 baseSize;
        Color color;
        float centerX = 0, swayAmplitude = 0, swayPeriod = 1, phase = 0;
        float rotation = 0, rotationSpeed = 0, pulseSpeed = 0, pulsePhase = 0;
    };

    static bool IsParticleMode(AmbientParallaxAnimationMode mode);

    // Between 8 and 64 particles; none for a mode without them.
    void Configure(AmbientParallaxAnimationMode mode, int particleCount);
    const std::vector<Particle>& Particles() const { return _particles; }

private:
    void Update() override;
    void BuildMesh(Mesh& mesh, Rect rect) const override;
    Vec2 HalfArea() const;
    Particle CreateParticle(Vec2 half) const;
    void ResetParticle(Particle& particle, Vec2 half) const;

    AmbientParallaxAnimationMode _mode = AmbientParallaxAnimationMode::TextureDrift;
    std::vector<Particle> _particles;
};

}  // namespace qv
