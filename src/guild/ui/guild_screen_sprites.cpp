// The guild screen's generated sprites: the soft panel gradient, the button sheen, the line that fades at both ends
// and the radial glows. Each is worked out once, at its first draw.
#include <algorithm>
#include <cmath>

#include "engine/render/sprite.h"
#include "guild/ui/guild_screen_controller.h"

namespace qv {
namespace {

float Smooth(float d) { return d * d * (3 - 2 * d); }

// Light above the middle and dark below, fading to nothing at the middle row.
Sprite VerticalShade(const char* name, float lightAlpha, float darkAlpha) {
    return Sprite::Generate(4, 64,
                            [lightAlpha, darkAlpha](int, int y) {
                                // Rows 0 to 63 map to 0 to 1. Row 63 gets the full light alpha and
                                // row 0 the full dark alpha; row 32 has d of about 0.016 and is
                                // practically clear.
                                const float t = y / 63.0f;
                                const float d = std::clamp(std::abs(t - 0.5f) * 2, 0.0f, 1.0f);
                                return t >= 0.5f ? kWhite.WithAlpha(lightAlpha * Smooth(d))
                                                 : kBlack.WithAlpha(darkAlpha * Smooth(d));
                            },
                            {.name = name});
}

}  // namespace

Sprite GuildScreenController::PanelGrad() {
    static const Sprite sprite = VerticalShade("GuildPanelGrad", 0.05f, 0.2f);
    return sprite;
}

Sprite GuildScreenController::BtnSheen() {
    static const Sprite sprite = VerticalShade("GuildBtnSheen", 0.14f, 0.26f);
    return sprite;
}

Sprite GuildScreenController::HGrad() {
    static const Sprite sprite = Sprite::Generate(64, 4,
                                                  [](int x, int) {
                                                      // Half a sine wave: 0 at both ends and 1 in the
                                                      // middle. The clamp matters at x = 63, where
                                                      // rounding can put the sine a hair below zero.
                                                      const float d =
                                                          std::clamp(std::sin(3.14159265f * x / 63.0f), 0.0f, 1.0f);
                                                      return kWhite.WithAlpha(Smooth(d));
                                                  },
                                                  {.name = "GuildHGrad"});
    return sprite;
}

// The cache slot alone decides what is returned: colour and alphas count only on the first call
// for a slot. A glow with other values needs a slot of its own.
Sprite GuildScreenController::Radial(Sprite& cache, Color color, float innerAlpha, float outerAlpha) {
    if (cache) return cache;
    constexpr int kSide = 128;
    constexpr float kCentre = 63.5f;
    cache = Sprite::Generate(kSide, kSide,
                             [color, innerAlpha, outerAlpha](int x, int y) {
                                 // The centre lies midway between pixels 0 and 127. Corners are
                                 // about 1.41 radii away and are capped at 1, so everything
                                 // outside the circle gets the outer alpha.
                                 const float d = std::min(std::hypot(x - kCentre, y - kCentre) / kCentre, 1.0f);
                                 const float t = std::clamp(Smooth(d), 0.0f, 1.0f);
                                 return color.WithAlpha(innerAlpha + (outerAlpha - innerAlpha) * t);
                             },
                             {.name = "GuildRadial", .size = {kSide / 100.0f, kSide / 100.0f}});
    return cache;
}

// Takes cy as a distance down from the top edge, hence the minus sign. Call it before adding the
// panel, so the shadow lies beneath.
void GuildScreenController::MgShadow(float cx, float cy, float w, float h) {
    // White in the shared sprite and coloured by the tint; MgLowerShadow passes the same values
    // for the same slot.
    _root.Add("PanelShadow")
        .Place({0, 1}, {w, h}, {cx, -cy})
        .Image(Radial(_softGlowSprite, kWhite, 1, 0), {0.02f, 0.02f, 0.06f, 0.6f});
}

void GuildScreenController::MgLowerShadow(float cx, float w) {
    _root.Add("PanelShadow")
        .Anchors({0, 0}, {0, 1}, {cx - w / 2, 402, -(cx + w / 2), 38})
        .Image(Radial(_softGlowSprite, kWhite, 1, 0), {0.02f, 0.02f, 0.06f, 0.6f});
}

void GuildScreenController::MgUnderline(const Widget& panel, float y, float inset) const {
    const float alpha = _art.usePaintedGuildUI ? 0.08f : 0.42f;
    panel.Add("Rule").AlongTop(2, y, inset).Image(HGrad(), {1, 0.78f, 0.26f, alpha});
}

void GuildScreenController::MgHeaderGlow(const Widget& panel) const {
    if (!_art.usePaintedGuildUI) panel.Add("HeaderBar").AlongTop(62, -4, 4).Image({0.02f, 0.01f, 0.05f, 0.22f});
    panel.Add("HeaderAccent").Box(14, 20, 5, 30).Image({1, 0.78f, 0.26f, 0.9f});
}

}  // namespace qv
