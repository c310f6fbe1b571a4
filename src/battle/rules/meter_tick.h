// How far a unit's turn meter moves in a tick: its speed, with what lies over the soft cap counting less.
#pragma once

namespace qv {

inline constexpr float kSpeedSoftCap = 150;
inline constexpr float kDiminishedSpeedFactor = 0.3f;

constexpr float MeterTickFromSpeed(float effectiveSpeed) {
    if (effectiveSpeed <= kSpeedSoftCap) return effectiveSpeed;
    return kSpeedSoftCap + (effectiveSpeed - kSpeedSoftCap) * kDiminishedSpeedFactor;
}

}  // namespace qv
