/*
 * Turns doubles and 64-bit results into bounded integers, and shapes floats for interpolation,
 * wrapping and noise. Each rounding function picks a whole double first and leaves the limits to
 * one shared conversion, while the integer sum and product are worked out in 64 bits and clamped
 * on the way back. No state is kept.
 */
#include "base/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {

template <class T>
T Saturate(double whole) {
    using Limits = std::numeric_limits<T>;
    // NaN would fail both comparisons below, and casting it to an integer is undefined.
    if (std::isnan(whole)) return 0;
    // The largest int64_t becomes 2^63 as a double, one too many for the cast, so equality must
    // saturate too.
    if (whole >= static_cast<double>(Limits::max())) return Limits::max();
    if (whole <= static_cast<double>(Limits::min())) return Limits::min();
    return static_cast<T>(whole);
}

// The hash gives each grid corner a fixed direction; the result is its dot product with the offset
// from that corner.
float GradientDot(int cellX, int cellY, float x, float y) {
    uint32_t hash = static_cast<uint32_t>(cellX) * 0x9E3779B1u ^ static_cast<uint32_t>(cellY) * 0x85EBCA77u;
    hash = (hash ^ (hash >> 15)) * 0x2C1B3C6Du;
    const float angle = static_cast<float>(hash >> 16) / 65536.0f * kTau;
    return std::cos(angle) * (x - static_cast<float>(cellX)) + std::sin(angle) * (y - static_cast<float>(cellY));
}

}  // namespace

int RoundToInt(double value) { return Saturate<int>(std::nearbyint(value)); }
int64_t RoundToInt64(double value) { return Saturate<int64_t>(std::nearbyint(value)); }
int RoundAwayToInt(double value) { return Saturate<int>(std::round(value)); }
int FloorToInt(double value) { return Saturate<int>(std::floor(value)); }
int CeilToInt(double value) { return Saturate<int>(std::ceil(value)); }
int TruncateToInt(double value) { return Saturate<int>(std::trunc(value)); }
int SaturateToInt(int64_t value) { return static_cast<int>(Clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }
int SaturatingAdd(int a, int b) { return SaturateToInt(int64_t{a} + b); }
int SaturatingMultiply(int a, int b) { return SaturateToInt(int64_t{a} * b); }

int64_t FloorDivide(int64_t value, int64_t divisor) {
    // Division truncates: -7 / 2 gives -3 with remainder -1, and as the signs differ, 1 is taken
    // off to reach -4.
    const bool roundsUp = value % divisor != 0 && (value < 0) != (divisor < 0);
    return value / divisor - (roundsUp ? 1 : 0);
}

// For -1 and 5: the remainder -1 becomes 4, and the second modulo leaves it so.
int FloorModulo(int64_t value, int divisor) { return static_cast<int>((value % divisor + divisor) % divisor); }

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    return LerpUnclamped(from, to, t * t * (3 - 2 * t));
}

float MoveTowards(float from, float to, float maxStep) {
    return std::abs(to - from) <= maxStep ? to : from + std::copysign(maxStep, to - from);
}

float Wrap(float value, float length) { return Clamp(value - std::floor(value / length) * length, 0.0f, length); }

// With length 4, 5 stays 5 within 0 to 8, lies 1 from the middle, and gives 3.
float PingPong(float value, float length) { return length - std::abs(Wrap(value, length * 2) - length); }

bool Approximately(float a, float b) {
    return std::abs(a - b) <= std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-30f);
}

float PerlinNoise(float x, float y) {
    const int left = FloorToInt(x);
    const int bottom = FloorToInt(y);
    const auto row = [&](int cellY) {
        return SmoothStep(GradientDot(left, cellY, x, y), GradientDot(left + 1, cellY, x, y), x - std::floor(x));
    };
    return 0.5f + 0.7071f * SmoothStep(row(bottom), row(bottom + 1), y - std::floor(y));
}

}  // namespace qv
