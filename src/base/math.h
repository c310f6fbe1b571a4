// Rounding, clamping and interpolation with the exact behaviour that the game's formulas rely on.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTau = 2 * kPi;
inline constexpr float kDegToRad = kPi / 180;
inline constexpr float kRadToDeg = 180 / kPi;

// These saturate at the result type's limits, and give 0 for NaN.
int RoundToInt(double value);  // half to even
int64_t RoundToInt64(double value);
int RoundAwayToInt(double value);  // half away from zero
int FloorToInt(double value);
int CeilToInt(double value);
int TruncateToInt(double value);
int SaturateToInt(int64_t value);
int SaturatingAdd(int a, int b);
int SaturatingMultiply(int a, int b);

// Towards negative infinity; the remainder has the divisor's sign.
int64_t FloorDivide(int64_t value, int64_t divisor);
int FloorModulo(int64_t value, int divisor);

// Unlike std::clamp, defined when the bounds cross: the lower one is tested first.
template <class T>
constexpr T Clamp(T value, T lowest, T highest) {
    return value < lowest ? lowest : (value > highest ? highest : value);
}
constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
constexpr float LerpUnclamped(float from, float to, float t) { return from + (to - from) * t; }
constexpr float Lerp(float from, float to, float t) { return LerpUnclamped(from, to, Clamp01(t)); }
constexpr float InverseLerp(float from, float to, float value) {
    return from == to ? 0 : Clamp01((value - from) / (to - from));
}

float SmoothStep(float from, float to, float t);
float MoveTowards(float from, float to, float maxStep);
// Wraps into 0 … length.
float Wrap(float value, float length);
// Goes back and forth between 0 and length.
float PingPong(float value, float length);
bool Approximately(float a, float b);
// Smooth, repeatable noise in about 0 … 1.
float PerlinNoise(float x, float y);

}  // namespace qv
