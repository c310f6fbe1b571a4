/*
 * Computes a white rounded square pixel by pixel and keeps it as one shared sprite for slicing.
 */
#include "events/boss/boss_card_layout_v2.h"

#include <cmath>

#include "base/math.h"

namespace qv::BossCardLayoutV2 {
namespace {

constexpr int kSize = 128;
constexpr float kRadius = 46;

// How far a column or row lies inside a corner's square.
float CornerDepth(int index) {
    // Both ends run from 46 at the outer pixel to 1; indices 46 to 81 are the straight middle.
    if (index <= 45) return 46.0f - static_cast<float>(index);
    if (index >= 82) return static_cast<float>(index) - 81.0f;
    return 0;
}

}  // namespace

float RoundedRectAlpha(int x, int y) {
    const float u = CornerDepth(x);
    const float v = CornerDepth(y);
    if (u == 0 && v == 0) return 1;
    // The added half softens the edge: pixel (0, 64) has u 46 and v 0, giving 0.5, and (1, 64)
    // clamps to 1.
    return Clamp(kRadius - std::sqrt(u * u + v * v) + 0.5f, 0.0f, 1.0f);
}

Sprite RoundedRectSprite() {
    static const Sprite sprite =
        Sprite::Generate(kSize, kSize, [](int x, int y) { return Color{1, 1, 1, RoundedRectAlpha(x, y)}; },
                         {.name = "boss_rounded_rect", .border = {kRadius, kRadius, kRadius, kRadius}});
    return sprite;
}

}  // namespace qv::BossCardLayoutV2
