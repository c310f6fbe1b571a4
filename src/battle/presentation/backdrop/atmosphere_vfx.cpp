/*
 * Turns a mood into the settings of a looping particle emitter and starts it on a child node
 * stretched over its own. SettingsFor reads the mood's row from a table; OnFirstFrame then applies
 * the component's fields, the foreground scaling and the tint of the bands above. This happens
 * once, so later changes to the fields have no effect.
 */
#include "battle/presentation/backdrop/atmosphere_vfx.h"

#include <array>

#include "engine/assets/assets.h"
#include "engine/particles/particle_emitter.h"
#include "engine/scene_file/component_type.h"

namespace qv {
namespace {

constexpr float kGravity = 9.81f;
// A soft dot shows only about half of its size.
constexpr float kDotScale = 1.8f;

struct MoodLook {
    Vec2 lifetime, speed, size;
    float gravityModifier;
    Color startA, startB, young, old;
    float startAlpha, middleAlpha;
};

// clang-format off
constexpr std::array<MoodLook, 4> kMoods{{
    {{3, 6}, {15, 35}, {3, 8}, -0.3f, {1, 0.6f, 0.2f}, {1, 0.8f, 0.4f}, {1, 0.7f, 0.3f}, {1, 0.9f, 0.5f}, 1, 0.8f},
    {{5, 9}, {3, 8}, {2, 5}, -0.05f, {1, 0.95f, 0.85f}, {0.95f, 0.9f, 0.8f}, {1, 0.95f, 0.85f}, {0.95f, 0.9f, 0.8f},
     0.5f, 0.4f},
    {{4, 7}, {20, 40}, {8, 14}, 0.2f, {0.6f, 0.8f, 0.3f}, {0.9f, 0.7f, 0.2f}, {0.7f, 0.85f, 0.3f}, {0.9f, 0.6f, 0.2f},
     1, 0.9f},
    {{5, 8}, {15, 30}, {3, 6}, 0.15f, kWhite, {0.95f, 0.97f, 1}, kWhite, kWhite, 0.9f, 0.7f},
}};
// clang-format on

ParticleSettings SettingsFor(AtmosphereMood mood) {
    // The rows stand in the order of AtmosphereMood, so a new mood needs its row at the same
    // place; at() throws for one beyond the table.
    const MoodLook& look = kMoods.at(static_cast<size_t>(mood));
    // The modifier's sign sets both direction and gravity, so they agree: Embers, at -0.3, get 60
    // to 120 degrees and a gravity of about -2.94. Alpha starts and ends at 0, so particles do not
    // pop in or out.
    ParticleSettings settings{
        .looping = true,
        .shape = EmitterShape::Box,
        .directionRange = look.gravityModifier < 0 ? Vec2{60, 120} : Vec2{240, 300},
        .lifetimeRange = look.lifetime,
        .speedRange = look.speed,
        .sizeRange = look.size * kDotScale,
        .driftRange = {-8, 8},
        .gravity = look.gravityModifier * kGravity,
        .colorA = look.startA,
        .colorB = look.startB,
        .colorOverLife = {look.young, look.old},
        .alphaOverLife = {{0, 0}, {0.1f, look.startAlpha}, {0.5f, look.middleAlpha}, {1, 0}},
        .sizeOverLife = {{0, 0.6f}, {0.3f, 1}, {0.7f, 1}, {1, 0}},
    };
    if (mood == AtmosphereMood::Leaves) {
        // The leaf sprite replaces the soft dot, so the dot's enlargement is undone: 8 to 14
        // instead of 14.4 to 25.2.
        settings.sizeRange = look.size;
        settings.rotationRange = {0, 360};
        settings.spinRange = {-90, 90};
        settings.sprite = Assets::LoadSprite("glyph/leaf");
    }
    return settings;
}

}  // namespace

QV_COMPONENT(AtmosphereVFX);

void AtmosphereVFX::OnFirstFrame() {
    ParticleSettings settings = SettingsFor(mood);
    settings.rate = emissionRate;
    settings.box = GetNode().Size() * coverage;
    if (foregroundLayer) {
        // Embers of size 5.4 to 14.4 become about 13 to 34.6 here, and their life of 3 to 6
        // seconds becomes 1.8 to 3.6.
        settings.sizeRange *= 2.4f;
        settings.speedRange *= 1.5f;
        settings.lifetimeRange *= 0.6f;
    }
    const Widget node = Widget(this).Add("Atmosphere_" + ToString(mood) + (foregroundLayer ? "_FG" : "")).Stretch();
    auto& emitter = node.With<ParticleEmitter>();
    emitter.Settings() = std::move(settings);
    if (under) emitter.SetCornerTint(under.Under(node.Get()));
    emitter.Play();
}

}  // namespace qv
