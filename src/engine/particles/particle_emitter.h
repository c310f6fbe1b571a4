// A particle system drawn as a graphic, in its node's units and on game time. To draw it above or below its
// neighbours, give its node a Canvas with that sorting order.
#pragma once

#include <vector>

#include "engine/ui/graphic.h"

namespace qv {

// Circle and Hemisphere (the upper half) send particles outwards; Box sends them in `direction`.
QV_ENUM(EmitterShape, Circle, Hemisphere, Box);

// A Vec2 called a range is {lowest, highest}, drawn once for each particle.
struct ParticleSettings {
    float duration = 1;
    bool looping = false;
    bool playOnCreate = false;
    float rate = 0;  // a second
    int burst = 0;   // at the start
    int maxParticles = 200;
    EmitterShape shape = EmitterShape::Circle;
    float radius = 0;
    Vec2 box = {};
    Vec2 directionRange = {0, 360};  // degrees
    Vec2 lifetimeRange = {1, 1};
    Vec2 speedRange = {};
    Vec2 sizeRange = {10, 10};
    Vec2 rotationRange = {};
    Vec2 spinRange = {};    // degrees a second
    Vec2 driftRange = {};   // sideways, units a second
    float gravity = 0;      // units a second squared, downwards
    Color colorA = kWhite;  // each particle gets a colour between these two
    Color colorB = kWhite;
    // These multiply over a particle's life. Colours are evenly spaced; the curves are {age 0 … 1, value} keys.
    std::vector<Color> colorOverLife = {};
    std::vector<Vec2> alphaOverLife = {};
    std::vector<Vec2> sizeOverLife = {};
    Sprite sprite = {};   // a soft dot when absent
    float frameRate = 0;  // moves a second, for slow ones; 0 moves every frame

    QV_RECORD(duration, looping, playOnCreate, rate, burst, maxParticles, shape, radius, box, directionRange,
              lifetimeRange, speedRange, sizeRange, rotationRange, spinRange, driftRange, gravity, colorA, colorB,
              colorOverLife, alphaOverLife, sizeOverLife, sprite, frameRate)
};

class ParticleEmitter : public Graphic {
public:
    ParticleSettings& Settings() { return _settings; }

    // From the start, with the burst; live particles stay.
    void Play();
    // Emits no more; live particles run out.
    void Stop();
    void Clear();
    bool IsPlaying() const { return _playing; }
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    // What the live particles cover together, in the node's units: each turned one by the square that holds it.
    // Empty with none.
    Rect DrawnBounds() const;
    // When emission is over and the last particle has died.
    Event<>& OnStopped() { return _onStopped; }

    template <class Visitor>
    void VisitFields(Visitor&& visit) {
        Graphic::VisitFields(visit);
        _settings.VisitFields(visit);
    }

protected:
    void OnFirstFrame() override;
    void Update() override;
    void BuildMesh(Mesh& mesh, Rect rect) const override;

private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age, lifetime, size, rotation, spin;
        Color color;
    };
    void Emit(int count);

    ParticleSettings _settings;
    std::vector<Particle> _particles;
    Event<> _onStopped;
    bool _playing = false;
    bool _emitting = false;
    float _elapsed = 0;
    float _owed = 0;
    float _unspent = 0;  // seconds since the last move
};

}  // namespace qv
