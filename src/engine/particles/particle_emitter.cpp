/*
 * Keeps a list of live particles, moves them on game time and draws a quad for each. `Update`
 * ages, moves and removes particles before it emits, so the dead leave room under `maxParticles`.
 * `_emitting` ends with the duration or `Stop`, while `_playing` lasts on for the particles still
 * alive. `BuildMesh` and `DrawnBounds` only read the list and must work out the same sizes.
 */
#include "engine/particles/particle_emitter.h"

#include <algorithm>
#include <utility>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/mesh.h"

namespace qv {
namespace {

float Roll(Vec2 range) { return Random::Range(range.x, range.y); }

// A single key holds for the whole life, as does the last key past its age. With keys {0, 0},
// {0.5, 1}, {1, 0}, age 0.25 gives 0.5.
float CurveAt(const std::vector<Vec2>& keys, float age) {
    if (keys.empty()) return 1;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (age <= keys[i].x) return Lerp(keys[i - 1].y, keys[i].y, InverseLerp(keys[i - 1].x, keys[i].x, age));
    }
    return keys.back().y;
}

Color ColorAt(const std::vector<Color>& keys, float age) {
    if (keys.empty()) return kWhite;
    // With three keys, age 0.75 gives place 1.5, halfway from the second to the third. At age 1
    // the last key blends with itself.
    const float place = Clamp01(age) * static_cast<float>(keys.size() - 1);
    const auto index = static_cast<size_t>(place);
    return Lerp(keys[index], keys[std::min(index + 1, keys.size() - 1)], place - static_cast<float>(index));
}

const Sprite& SoftDot() {
    // Made at the first call and never deleted, so no destructor runs at exit.
    static const Sprite& dot = *new Sprite(Sprite::Generate(64, 64, [](int x, int y) {
        return kWhite.WithAlpha(SmoothStep(1, 0, Distance({x + 0.5f, y + 0.5f}, {32, 32}) / 31));
    }));
    return dot;
}

}  // namespace

QV_COMPONENT_AS(ParticleEmitter, "Particles");

void ParticleEmitter::Play() {
    _playing = _emitting = true;
    _elapsed = _owed = 0;
    Emit(_settings.burst);
}

void ParticleEmitter::Stop() { _emitting = false; }

void ParticleEmitter::Clear() {
    _particles.clear();
    // Once emission has ended this ends play too, without raising `_onStopped`; during emission,
    // play goes on.
    _playing = _emitting;
}

void ParticleEmitter::OnFirstFrame() {
    if (_settings.playOnCreate && !_playing) Play();
}

void ParticleEmitter::Emit(int count) {
    const ParticleSettings& s = _settings;
    // With 190 live of 200, a burst of 30 makes 10; the other 20 are dropped, not owed.
    for (count = std::min(count, s.maxParticles - ParticleCount()); count > 0; --count) {
        const Vec2 heading =
            Vec2::FromAngle(Roll(s.shape == EmitterShape::Hemisphere ? Vec2{0, 180} : s.directionRange));
        const Vec2 origin = s.shape == EmitterShape::Box ? s.box * Vec2{Random::Value() - 0.5f, Random::Value() - 0.5f}
                                                         : heading * (s.radius * Random::Value());
        const Vec2 thrust = heading * Roll(s.speedRange);
        _particles.push_back({.position = origin,
                              .velocity = thrust + Vec2{Roll(s.driftRange), 0},
                              .age = 0,
                              .lifetime = Roll(s.lifetimeRange),
                              .size = Roll(s.sizeRange),
                              .rotation = Roll(s.rotationRange),
                              .spin = Roll(s.spinRange),
                              .color = Lerp(s.colorA, s.colorB, Random::Value())});
    }
}

void ParticleEmitter::Update() {
    if (!_playing) return;
    _unspent += Time::Delta();
    if (_settings.frameRate > 0 && !Time::Ticks(_settings.frameRate)) return;
    // The time of skipped frames is spent in one step, so a low `frameRate` makes motion coarser,
    // not slower.
    const float seconds = std::exchange(_unspent, 0.0f);
    for (Particle& particle : _particles) {
        particle.age += seconds;
        particle.velocity.y -= _settings.gravity * seconds;
        particle.position += particle.velocity * seconds;
        particle.rotation += particle.spin * seconds;
    }
    std::erase_if(_particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });

    if (_emitting) {
        _elapsed += seconds;
        _owed += _settings.rate * seconds;
        // At a rate of 10, a step of 0.25 s owes 2.5: two are emitted and the half is kept, so the
        // next such step emits three.
        const int due = FloorToInt(_owed);
        _owed -= due;
        Emit(due);
        if (_elapsed >= _settings.duration) {
            _emitting = _settings.looping;
            _elapsed = 0;
            if (_emitting) Emit(_settings.burst);
        }
    }
    if (_emitting || !_particles.empty()) return;
    // Cleared before the event, so that a handler may call `Play` without its restart being
    // undone.
    _playing = false;
    _onStopped.Raise();
}

Rect ParticleEmitter::DrawnBounds() const {
    Rect bounds;
    const Vec2 centre = GetNode().LocalRect().Center();
    for (const Particle& particle : _particles) {
        const float size =
            particle.size * CurveAt(_settings.sizeOverLife, InverseLerp(0, particle.lifetime, particle.age));
        const Rect drawn =
            Transform2D::From(centre + particle.position, particle.rotation).Bounds(Rect::FromCenter({}, {size, size}));
        // The first particle's bounds replace the empty start rather than join it.
        bounds = bounds.IsEmpty() ? drawn : bounds.Union(drawn);
    }
    return bounds;
}

void ParticleEmitter::BuildMesh(Mesh& mesh, Rect rect) const {
    const Sprite& sprite = _settings.sprite ? _settings.sprite : SoftDot();
    mesh.texture = sprite.GetTexture();
    for (const Particle& particle : _particles) {
        const float age = InverseLerp(0, particle.lifetime, particle.age);
        const float size = particle.size * CurveAt(_settings.sizeOverLife, age);
        const Color color = particle.color * ColorAt(_settings.colorOverLife, age);
        mesh.quads.push_back(MakeQuad(Transform2D::From(rect.Center() + particle.position, particle.rotation),
                                      Rect::FromCenter({}, {size, size}), sprite.Uv(),
                                      color.Faded(CurveAt(_settings.alphaOverLife, age))));
    }
}

}  // namespace qv
