/*
 * Converts colours between float channels and their hue or hexadecimal forms, and blends them
 * channel by channel, opacity included.
 */
#include "base/color.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "base/math.h"

namespace qv {

Color Color::FromHsv(float hue, float saturation, float value) {
    // One curve serves all three channels, shifted by the offset. At hue 0 red has k = 5, so
    // nothing is subtracted, while green has k = 3 and drops to value * (1 - saturation).
    const auto channel = [&](float offset) {
        const float k = Wrap(offset + hue * 6, 6);
        return value - value * saturation * Clamp01(std::min(k, 4 - k));
    };
    return {channel(5), channel(3), channel(1), 1};
}

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.starts_with('#')) return std::nullopt;
    uint32_t bits = 0;
    const char* end = text.data() + text.size();
    // A character that is no hex digit stops the scan before the end, which rejects the whole
    // text.
    if (std::from_chars(text.data() + 1, end, bits, 16).ptr != end) return std::nullopt;
    switch (text.size() - 1) {
        // Times 17 repeats a digit: A is 10 * 17 = 170, which is AA.
        case 3: return Bytes((bits >> 8) * 17, (bits >> 4 & 15) * 17, (bits & 15) * 17);
        case 6: return Hex(bits);
        case 8: return Hex(bits >> 8, (bits & 0xFF) / 255.0f);
        default: return std::nullopt;
    }
}

std::string Color::ToHex() const {
    const auto byte = [](float channel) { return RoundToInt(Clamp01(channel) * 255); };
    return fmt::format("{:02X}{:02X}{:02X}", byte(r), byte(g), byte(b));
}

Color Lerp(Color from, Color to, float t) {
    return {Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t)};
}

}  // namespace qv
