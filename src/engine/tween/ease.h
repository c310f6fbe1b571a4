// The standard easing curves, for tweens and for routines that animate by hand.
#pragma once

namespace qv {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    SmoothStep,
};

inline constexpr float kUsualOvershoot = 1.70158f;

// `t` is clamped to 0 … 1. The overshoot is that of the two Back curves.
float Eased(Ease ease, float t, float overshoot = kUsualOvershoot);

}  // namespace qv
