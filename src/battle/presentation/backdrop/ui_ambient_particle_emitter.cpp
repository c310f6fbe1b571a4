/*
 * Keeps a fixed pool of drifting particles whose look and motion come from one table row per mode,
 * and draws each as a tinted quad over a white texture made in code. Configure fills the pool, or
 * leaves it empty for a mode without particles, so that the frame methods then never look up a
 * row. Update moves the particles and sends those that have left back to a starting edge, while
 * BuildMesh works out pulse and fade afresh from the time and their positions.
 */
#include "battle/presentation/backdrop/ui_ambient_particle_emitter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/math.h"
#include "base/random.h"
#include "base/time.h"
#include "engine/ui/mesh.h"
#include "engine/ui/screen.h"

namespace qv {
namespace {

using Mode = AmbientParallaxAnimationMode;
using Palette = std::array<Color, 4>;

constexpr Palette EmberColors{{{1, 0.24f, 0.03f}, {1, 0.48f, 0.06f}, {1, 0.76f, 0.22f}, {1, 0.94f, 0.62f}}};
constexpr Palette MagicColors{{{0.3f, 0.76f, 1}, {0.58f, 0.92f, 1}, {0.72f, 0.58f, 1}, {1, 0.82f, 0.52f}}};
constexpr Palette FireflyColors{{{1, 0.72f, 0.18f}, {1, 0.9f, 0.42f}, {0.66f, 1, 0.48f}, {0.42f, 0.94f, 0.86f}}};
constexpr Palette SnowColors{{{0.9f, 0.98f, 1}, {0.76f, 0.92f, 1}, {1, 1, 1}, {0.84f, 0.82f, 1}}};

// Every Vec2 is a range. The last two are covered by each pulse; the others are drawn once for a particle.
struct ModeLook {
    Palette colors;
    // Chance that the vertical speed changes sign when it is rolled: at 0.72, about 72 of 100
    // motes sink and the rest rise.
    float fallChance;
    Vec2 size, stretch, velocityX, velocityY, swayAmplitude, swayPeriod;
    Vec2 rotationSpeed, pulseSpeed, alpha, pulseScale, pulseOpacity;
};

// clang-format off
constexpr std::array<ModeLook, 4> kLooks{{
    {EmberColors, 0, {5, 13}, {1.35, 2.35}, {-8, 8}, {46, 118}, {8, 38}, {1.4, 4.2},
     {-28, 28}, {5.5, 11}, {0.42, 0.9}, {0.82, 1.2}, {0.58, 1}},
    {MagicColors, 0.72f, {8, 23}, {1, 1}, {-15, 15}, {10, 34}, {12, 54}, {2.3, 6.2},
     {-65, 65}, {1.8, 4.8}, {0.34, 0.82}, {0.72, 1.22}, {0.62, 1}},
    {FireflyColors, 0, {6, 15}, {1, 1}, {-5, 5}, {-4, 7}, {18, 62}, {3.2, 8.4},
     {-18, 18}, {2.2, 5.4}, {0.38, 0.88}, {0.72, 1.22}, {0.62, 1}},
    {SnowColors, 0, {5, 14}, {1, 1}, {-34, -10}, {-31, -10}, {5, 22}, {1.8, 4.6},
     {-95, 95}, {0.7, 1.6}, {0.38, 0.84}, {0.88, 1.08}, {0.88, 1}},
}};
// clang-format on

const ModeLook& LookOf(Mode mode) { return kLooks.at(static_cast<size_t>(mode) - 1); }

float Roll(Vec2 range) { return Random::Range(range.x, range.y); }

// The middle of a pixel, from -1 to 1 across the texture.
float Centered(int pixel, int length) { return 2 * (pixel + 0.5f) / length - 1; }

// A teardrop, wide at the bottom.
Color EmberPixel(int x, int y) {
    const float v = Centered(y, 40);
    // Dividing by a half-width that shrinks from 0.72 at v = -1 to 0.34 at v = 1 narrows the drop
    // upwards; at v = 0 its side lies at 0.53.
    const float u = Centered(x, 24) / (0.34f + 0.38f * Clamp01((1 - v) / 2));
    // Outside the drop the base would be negative, for which pow with a fractional exponent gives
    // NaN, hence the clamp first.
    return kWhite.WithAlpha(std::pow(Clamp01(1 - (u * u + v * v)), 1.6f));
}

// A four-pointed star with a diamond core.
Color MotePixel(int x, int y) {
    const float u = std::abs(Centered(x, 32));
    const float v = std::abs(Centered(y, 32));
    // Each streak is thin across its axis and tapers along it. On the axis at u = 0.9 the core
    // gives 0.055 and the streak 0.072, so the tips come from the streak.
    const float streak = std::max(std::exp(-16 * v) * (1 - u), std::exp(-16 * u) * (1 - v));
    return kWhite.WithAlpha(Clamp01(std::max(1 - 1.05f * (u + v), 0.72f * streak)));
}

// Both textures are made on the first call, whatever the mode, then shared by every emitter and
// never destroyed.
const Texture& TextureOf(Mode mode) {
    static const auto& ember = *new Texture(Texture::Generate(24, 40, EmberPixel, {.name = "Runtime_EmberParticle"}));
    static const auto& mote = *new Texture(Texture::Generate(32, 32, MotePixel, {.name = "Runtime_MagicMote"}));
    return mode == Mode::RisingEmbers ? ember : mote;
}

}  // namespace

// Relies on the particle modes being consecutive in the enum; their order must also match the rows
// of kLooks, which are found by the mode's value less one.
bool UIAmbientParticleEmitter::IsParticleMode(Mode mode) {
    return mode >= Mode::RisingEmbers && mode <= Mode::SnowFlurries;
}

// A node with either side at 1 or less counts as having no size, and the whole screen stands in
// for it.
Vec2 UIAmbientParticleEmitter::HalfArea() const {
    const Vec2 size = GetNode().Size();
    return (size.x > 1 && size.y > 1 ? size : Screen::Size()) / 2;
}

void UIAmbientParticleEmitter::Configure(Mode mode, int particleCount) {
    _mode = mode;
    _particles.clear();
    if (!IsParticleMode(mode)) return;
    for (int i = Clamp(particleCount, 8, 64); i > 0; --i) _particles.push_back(CreateParticle(HalfArea()));
}

UIAmbientParticleEmitter::Particle UIAmbientParticleEmitter::CreateParticle(Vec2 half) const {
    const ModeLook& look = LookOf(_mode);
    Particle particle;
    ResetParticle(particle, half);
    // Replaces the height beyond the edge that the reset chose, so that the field starts filled
    // instead of drifting in from outside.
    particle.position.y = Random::Range(-half.y, half.y);
    particle.baseSize = Vec2{1, Roll(look.stretch)};
    particle.baseSize *= Roll(look.size);
    particle.color = Random::Pick(look.colors).WithAlpha(Roll(look.alpha));
    particle.swayAmplitude = Roll(look.swayAmplitude);
    particle.swayPeriod = Roll(look.swayPeriod);
    particle.rotation = Roll({0, 360});
    particle.rotationSpeed = Roll(look.rotationSpeed);
    particle.pulseSpeed = Roll(look.pulseSpeed);
    return particle;
}

// Beyond the edge that it moves away from.
void UIAmbientParticleEmitter::ResetParticle(Particle& particle, Vec2 half) const {
    const ModeLook& look = LookOf(_mode);
    particle.centerX = Random::Range(-half.x, half.x);
    particle.phase = Roll({0, kTau});
    particle.pulsePhase = Roll({0, kTau});
    particle.velocity = {Roll(look.velocityX), Roll(look.velocityY)};
    // The sign must be settled before the position, since it decides which edge the particle
    // starts beyond.
    if (Random::Value() < look.fallChance) particle.velocity.y = -particle.velocity.y;
    particle.position = {particle.centerX, particle.velocity.y >= 0 ? -35 - half.y : half.y + 35};
}

void UIAmbientParticleEmitter::Update() {
    const Vec2 half = HalfArea();
    for (Particle& particle : _particles) {
        const float cycles = Time::Now() / particle.swayPeriod;
        // The weights add up to 1, so the amplitude bounds the sway. The second wave runs at 0.585
        // of the first one's rate, which keeps the path from repeating every period.
        const float sway = 0.76f * std::sin(kTau * cycles + particle.phase) +
                           0.24f * std::sin(1.17f * kPi * cycles + 1.73f * particle.phase);
        particle.centerX += particle.velocity.x * Time::Delta();
        // Set from the drifting centre instead of added to, so that the sway never accumulates.
        particle.position.x = particle.centerX + particle.swayAmplitude * sway;
        particle.position.y += particle.velocity.y * Time::Delta();
        particle.rotation += particle.rotationSpeed * Time::Delta();
        // Measured along the direction of travel, so one test serves both ways: with half.y at
        // 300, a riser is reset above 355 and a sinker below -355.
        const float travelled = particle.velocity.y >= 0 ? particle.position.y : -particle.position.y;
        // A fresh centre lies within half.x and the widest sway is 62, so the margin of 75 keeps a
        // particle from being reset again at once.
        if (travelled > half.y + 55 || std::abs(particle.position.x) > half.x + 75) ResetParticle(particle, half);
    }
}

void UIAmbientParticleEmitter::BuildMesh(Mesh& mesh, Rect rect) const {
    if (_particles.empty()) return;
    const ModeLook& look = LookOf(_mode);
    const float halfHeight = HalfArea().y;
    mesh.texture = TextureOf(_mode);
    for (const Particle& particle : _particles) {
        const float pulse = 0.5f + 0.5f * std::sin(Time::Now() * particle.pulseSpeed + particle.pulsePhase);
        const float height = InverseLerp(-halfHeight, halfHeight, particle.position.y);
        // Fades over the lowest and highest seventh of the area: a height of 0.05 gives 0.35. At
        // the edges and beyond it is 0, which hides the jump from one edge to the other.
        const float edgeFade = Clamp01(std::min(height, 1 - height) * 7);
        const Vec2 size = particle.baseSize * Lerp(look.pulseScale.x, look.pulseScale.y, pulse);
        const float opacity = Lerp(look.pulseOpacity.x, look.pulseOpacity.y, pulse) * edgeFade;
        mesh.quads.push_back(MakeQuad(Transform2D::From(rect.Center() + particle.position, particle.rotation),
                                      Rect::FromCenter({}, size), {0, 0, 1, 1}, particle.color.Faded(opacity)));
    }
}

}  // namespace qv
