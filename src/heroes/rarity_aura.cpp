/*
 * Builds a set of additive light sprites for a rarity and animates them every frame. Build turns
 * the rarity into a level that sets the number, size and strength of the lights, and stores each
 * with its resting position, colour and phase. Update then derives each pose from the clock and
 * those resting values, so errors do not build up from frame to frame.
 */
#include "heroes/rarity_aura.h"

#include <algorithm>
#include <cmath>

#include "base/collections.h"
#include "base/log.h"
#include "base/math.h"
#include "base/time.h"
#include "heroes/hero_tiles.h"

namespace qv {
namespace {

struct Grandeur {
    int beams;
    int stars;
    float starTint;
    bool crowned;
};

// By aura level, from 1.
constexpr Grandeur kGrandeur[] = {
    {1, 8, 0.32f, false}, {2, 11, 0.32f, false}, {3, 15, 0.32f, true}, {5, 20, 0.18f, true}};
// Beams take these angles in order, so this table must hold at least as many entries as the
// largest beam count, 5. Likewise the star places below must cover 20.
constexpr float kBeamAngles[] = {-34, 31, 0, -16, 17};
constexpr Vec2 kStarPlaces[] = {{-265, 210}, {260, 195},  {-305, 55}, {305, 35},    {-220, -85},
                                {225, -70},  {-145, 285}, {145, 292}, {-325, -160}, {325, -145},
                                {-70, 330},  {75, 332},   {-15, 250}, {-250, 315},  {250, 315},
                                {-185, 128}, {185, 118},  {-115, 22}, {118, 12},    {-48, 182}};

// Maps a sine to the range 0 to 1.
float Wave(float angle) { return (std::sin(angle) + 1) / 2; }

}  // namespace

// Lights are appended and never cleared, so call this once for each component.
void RarityAura::Build(Rarity rarity) {
    // A rank of zero or less uses the first row. The table has four rows, so a higher rank would
    // need a new one.
    const int level = std::max(1, RarityRank(rarity));
    const Grandeur& grandeur = kGrandeur[level - 1];
    const Color color = HeroTiles::RarityColor(rarity);
    _level = static_cast<float>(level);

    AddLight(Kind::Glow, "OuterGlow", "ui/glow", {0, 110}, {760 + 70 * _level, 700 + 35 * _level},
             color.WithAlpha(0.3f + 0.055f * _level), 0);
    if (grandeur.crowned) {
        AddLight(Kind::Glow, "CrownGlow", "ui/glow_oval", {0, 235}, {420 + 45 * _level, 170 + 20 * _level},
                 {1, 0.92f, 0.55f, 0.10f + 0.02f * _level}, 1.3f);
    }
    for (int i = 0; i < grandeur.beams; ++i) {
        // The third beam, the upright one, is a quarter stronger: at level 3 the others have alpha
        // 0.32 and it has 0.40.
        const float alpha = (0.2f + 0.04f * _level) * (i == 2 ? 1.25f : 1);
        AddLight(Kind::Beam, fmt::format("Beam_{}", i), "ui/glow_oval", {0, 120}, {110 + 10 * _level, 1100},
                 color.WithAlpha(alpha), 0.55f * i)
            .Rotation(kBeamAngles[i]);
    }
    const Color starColor = Lerp(Color{1, 0.92f, 0.45f, 0.48f + 0.08f * _level}, color, grandeur.starTint);
    for (int i = 0; i < grandeur.stars; ++i) {
        // Sizes cycle through three steps: 29, 38 and 47 at level 1.
        const float side = 26 + 9 * (i % 3) + 3 * _level;
        AddLight(Kind::Star, fmt::format("Star_{}", i), grandeur.crowned && i % 4 == 0 ? "glyph/stars" : "fx/star",
                 kStarPlaces[i], {side, side}, starColor, 0.47f * i);
    }
}

Widget RarityAura::AddLight(Kind kind, const std::string& name, const char* sprite, Vec2 position, Vec2 size,
                            Color color, float phase) {
    const Widget widget = Widget(this).Add(name).Centered(size, position).Image(sprite, color).Additive();
    _lights.push_back({kind, widget, position, color, phase});
    return widget;
}

void RarityAura::Update() {
    for (int i = 0; i < Count(_lights); ++i) Animate(_lights[i], i, Time::UnscaledNow());
}

// Depends only on the time and the stored light, so skipped frames do no harm. The index varies
// the star speeds so that they do not move in step.
void RarityAura::Animate(const Light& light, int index, float time) const {
    const float speed = 1.15f + 0.18f * _level;
    const float phase = light.phase;
    if (light.kind == Kind::Star) {
        const float twinkle = Wave(1.7f * phase + time * (speed + 0.55f));
        const Vec2 drift{std::sin(time * (0.56f + 0.07f * (index % 5)) + 1.7f * phase) * (7.5f + 2.4f * _level),
                         std::cos(time * (0.78f + 0.06f * (index % 4)) + 1.15f * phase) * (9 + 2.8f * _level)};
        light.widget.Tint(light.baseColor.Faded(0.45f + 0.55f * twinkle))
            .Position(light.basePosition + drift)
            .Scale(0.82f + twinkle * (0.26f + 0.02f * _level))
            .Rotation(std::sin(time * (0.65f + 0.08f * (index % 3)) + phase) * (10 + 3.5f * _level));
        // Stars set their own rotation; glows and beams go on below without one, which keeps the
        // tilt Build gave the beams.
        return;
    }
    const float swell = Wave(phase + time * speed);
    const float sway = light.kind == Kind::Beam ? 0.45f * _level + 2 : 0.55f * _level + 1.5f;
    // At level 4 the scale runs from 0.94 to about 1.07.
    light.widget.Tint(light.baseColor.Faded(0.62f + 0.38f * swell))
        .Position(light.basePosition + Vec2{0, std::sin(phase + 0.72f * speed * time) * sway})
        .Scale(0.94f + swell * (0.08f + 0.012f * _level));
}

}  // namespace qv
