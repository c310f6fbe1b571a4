#include "engine/render/subpixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

// A corner's 256ths come out as the library rounds them: at every 512th of a pixel over a stretch either side of
// nought, where the halves lie, at the floats next to them, far out, and at what is not a number or is infinite.
TEST(Subpixels, APositionRoundsAsTheLibraryRoundsIt) {
    for (int k = -20000; k <= 20000; ++k) {
        const float position = static_cast<float>(k) / 512;
        for (const float value : {position, std::nextafter(position, -1e9f), std::nextafter(position, 1e9f)}) {
            ASSERT_EQ(ToSubpixels(value), std::llround(static_cast<double>(value) * kSubpixels)) << value;
        }
    }
    for (const float value : {1048576.5f / 256, -1048575.5f / 256, 3e9f, -3e9f, 1e20f, 0.0f, -0.0f}) {
        EXPECT_EQ(ToSubpixels(value), std::llround(static_cast<double>(value) * kSubpixels)) << value;
    }
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(ToSubpixels(value), std::llround(static_cast<double>(value) * kSubpixels)) << value;
    }
}

}  // namespace
}  // namespace qv
