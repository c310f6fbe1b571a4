#pragma once

#include <cmath>
#include <cstdint>

namespace qv {

// The painters in memory place a triangle's corners in 256ths of a pixel, as the rasteriser does.
constexpr std::int64_t kSubpixels = 256;

// The nearest 256th of a pixel to a position, halves away from zero as the library's llround gives it, but without its
// call, which was a twelfth of the idle menu's game thread where its regions are composed in memory. A float times 256
// is exact as a double, and so is a double less its whole part.
inline std::int64_t ToSubpixels(float position) {
    const double scaled = static_cast<double>(position) * kSubpixels;
    if (!(std::abs(scaled) < 0x1p52)) return std::llround(scaled);
    const auto whole = static_cast<std::int64_t>(scaled);
    const double rest = scaled - static_cast<double>(whole);
    return whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0);
}

}  // namespace qv
