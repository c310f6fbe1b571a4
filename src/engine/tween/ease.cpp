/*
 * Maps progress to eased progress with closed formulas, giving exactly 0 and 1 at the ends.
 */
#include "engine/tween/ease.h"

#include <cmath>

#include "base/math.h"

namespace qv {

float Eased(Ease ease, float t, float overshoot) {
    // Written as a negation so that NaN gives 0 too.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    const float rest = 1 - t;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - rest * rest;
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * rest * rest;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - rest * rest * rest;
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * rest * rest * rest;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return (1 - std::cos(t * kPi)) / 2;
        case Ease::InBack: return t * t * ((overshoot + 1) * t - overshoot);
        // InBack mirrored: at t = 0.9 with the usual overshoot this is 1 - InBack(0.1), about
        // 1.014, so it passes 1 before it settles.
        case Ease::OutBack: return 1 - Eased(Ease::InBack, rest, overshoot);
        case Ease::SmoothStep: return t * t * (3 - 2 * t);
    }
    return t;
}

}  // namespace qv
