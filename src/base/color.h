// A colour with straight (not premultiplied) opacity, each channel 0 … 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Hex(0xFFD24D)
    static constexpr Color Hex(uint32_t rgb, float alpha = 1) {
        return Bytes(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF).WithAlpha(alpha);
    }
    // Hue, saturation and value, each 0 … 1.
    static Color FromHsv(float hue, float saturation, float value);
    // "#RGB", "#RRGGBB" or "#RRGGBBAA".
    static std::optional<Color> Parse(std::string_view text);

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color Faded(float factor) const { return {r, g, b, a * factor}; }
    // Brighter or darker at the same opacity.
    constexpr Color Shaded(float factor) const { return {r * factor, g * factor, b * factor, a}; }
    std::string ToHex() const;  // "RRGGBB", for a colour tag

    constexpr Color operator*(Color other) const { return {r * other.r, g * other.g, b * other.b, a * other.a}; }
    constexpr bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

Color Lerp(Color from, Color to, float t);

}  // namespace qv
