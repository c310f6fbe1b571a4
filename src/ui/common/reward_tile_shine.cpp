/*
 * Adds three glow layers behind a tile when enabled, animates them and the tile's scale each
 * frame, and undoes both when disabled. One slow wave drives the breathing and a sharper one the
 * sparkle, both from unscaled time, so they go on while the game is paused.
 */
#include "ui/common/reward_tile_shine.h"

#include <cmath>

#include "base/random.h"
#include "engine/ui/ui.h"

namespace qv {

QV_COMPONENT(RewardTileShine);

Sprite RewardTileShine::RadialGlow() {
    constexpr int kSize = 96;
    constexpr float kRadius = (kSize - 1) / 2.0f;
    // Generated on the first call and shared by all tiles afterwards. The radius is 47.5, so alpha
    // is 1 at the centre and 0 at 47.5 pixels from it.
    static const Sprite glow = Sprite::Generate(
        kSize, kSize,
        [](int x, int y) {
            return kWhite.WithAlpha(Eased(Ease::SmoothStep, 1 - Distance({x, y}, {kRadius, kRadius}) / kRadius));
        },
        {.name = "RewardTileShine_RadialGlow"});
    return glow;
}

void RewardTileShine::OnEnable() {
    const Widget tile = this;
    // A zero scale is read as 1, since the pulse multiplies the base and would keep the tile at
    // zero.
    _tileBase = tile->Scale() == Vec2() ? Vec2{1, 1} : tile->Scale();
    // A random start keeps neighbouring tiles from breathing in step.
    _phase = Random::Range(0.0f, kTau);
    const auto addGlow = [&](const char* name, float overhang) {
        return tile.Add(name).Stretch(-overhang).Image(RadialGlow(), kClear).IgnoreLayout().ToBack();
    };
    // Each new layer goes to the back, so the outer halo, added last, ends up behind the other
    // two.
    _rimGlow = addGlow("ShineRimGlow", 28);
    _coreGlow = addGlow("ShineCoreGlow", 12);
    _outerHalo = addGlow("ShineOuterHalo", 44);
}

void RewardTileShine::Update() {
    const float t = Time::UnscaledNow() * speed + _phase;
    const float breath = Eased(Ease::SmoothStep, (std::sin(t) + 1) / 2);
    // The fifth power turns the wave into short flashes: halfway up, 0.5 becomes about 0.03.
    const float sparkle = std::pow((std::sin(1.65f * t + 1.15f) + 1) / 2, 5.0f);
    // The sprite is set here because code that adds a shine names it afterwards.
    const auto show = [this](const Widget& glow, Color color, float alpha, float scale) {
        if (glow) glow.Image(haloSprite ? haloSprite : RadialGlow(), color.WithAlpha(alpha)).Scale(scale);
    };
    GetNode().SetScale(_tileBase * (1 + breath * tilePulse));
    show(_outerHalo, haloColor, 0.16f + 0.24f * breath + 0.06f * sparkle, 1 + breath * haloPulse);
    show(_coreGlow, coreColor, 0.05f + 0.13f * breath + 0.06f * sparkle, 0.92f + 0.08f * breath);
    show(_rimGlow, coreColor, 0.03f + 0.11f * sparkle, 0.96f + 0.11f * sparkle);
}

void RewardTileShine::OnDisable() {
    // Without this, enabling again would take a half-pulsed scale as the new base.
    GetNode().SetScale(_tileBase);
    for (const Widget& glow : {_outerHalo, _coreGlow, _rimGlow}) glow.Destroy();
}

}  // namespace qv
