#include "engine/render/polygon_cut.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// Every level that a cut corner can take lies between two bytes; the floats nearest each whole number and each half
// are where a rounding of its own could part from the library's.
TEST(PolygonCut, ALevelRoundsAsTheLibraryRoundsItAtEveryWholeNumberAndHalf) {
    for (int level = 0; level <= 255; ++level) {
        for (const float middle : {static_cast<float>(level), level + 0.5f}) {
            float value = middle;
            for (int step = 0; step < 4; ++step) value = std::nextafter(value, -1.0f);
            for (int step = 0; step < 9; ++step, value = std::nextafter(value, 1000.0f)) {
                if (value < 0 || value > 255) continue;
                ASSERT_EQ(NearestLevel(value), static_cast<std::uint8_t>(std::lround(value))) << value;
            }
        }
    }
    EXPECT_EQ(NearestLevel(0.49999997f), 0);
    EXPECT_EQ(NearestLevel(254.5f), 255);
}

// The cut corner's colour lies as far between the two corners' as the cut does along the side.
TEST(PolygonCut, ACutCornerTakesItsColourFromTheSideItCuts) {
    const DrawList::PackedVertex a{0, 0, 0, 0, {0, 10, 255, 255}, 0, 0};
    const DrawList::PackedVertex b{4, 0, 1, 0, {255, 11, 0, 255}, 0, 0};
    const DrawList::PackedVertex c{0, 4, 0, 1, {0, 0, 0, 0}, 0, 0};
    const DrawList::PackedVertex triangle[] = {a, b, c};
    DrawList::PackedVertex cut[4];
    const std::size_t count = CutAlong(triangle, cut, true, 1, 1);
    ASSERT_EQ(count, 3U);
    EXPECT_EQ(cut[0].x, 1);
    EXPECT_EQ(cut[0].y, 0);
    EXPECT_EQ(cut[0].color, (std::array<std::uint8_t, 4>{64, 10, 191, 255}));
}

}  // namespace
}  // namespace qv
