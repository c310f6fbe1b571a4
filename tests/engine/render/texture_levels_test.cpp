/*
 * Checks which mipmap level a texel density selects, and which levels of a picture count as soft
 * enough to stand in for the next.
 */
#include "engine/render/texture_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/texel_scale.h"

namespace qv {
namespace {

// A pixel spanning 1.9 texels or more reads the next level, as the rasteriser works the bias out.
TEST(TextureLevels, TheBiasReadsTheNextLevelFromAlmostTwiceTheTexelsAPixel) {
    // The function takes the square of the texels a pixel spans. Each further level starts at
    // twice the last threshold, 1.9, 3.8 and 7.6, and 100 stays at the last level.
    const struct {
        float texels;
        int level;
    } cases[] = {{0.5f, 0}, {1, 0}, {1.89f, 0}, {1.9f, 1}, {3.79f, 1}, {3.8f, 2}, {7.58f, 2}, {7.6f, 3}, {100, 3}};
    for (const auto& [texels, level] : cases) EXPECT_EQ(BiasedLevel(texels * texels, kLastMipmap), level) << texels;
}

Bitmap Disc(int side, bool soft) {
    Bitmap picture = Bitmap::Blank(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Measured from texel centres, 1 being the middle of a side; corners lie beyond 1,
            // hence the clamp.
            const float from = std::hypot(x + 0.5f - side / 2.0f, y + 0.5f - side / 2.0f) / (side / 2.0f);
            const float strength = soft ? std::clamp(1 - from, 0.0f, 1.0f) : from < 0.5f ? 1.0f : 0.0f;
            picture.Set(x, y, {strength, strength, strength, strength});
        }
    }
    return picture;
}

TEST(TextureLevels, OnlyAPictureThatFallsOffSoftlyReadsALevelForTheNext) {
    EXPECT_EQ(SoftLevels(PictureLevels(Disc(256, true), 0, true)), 0b111U);
    EXPECT_EQ(SoftLevels(PictureLevels(Disc(256, false), 0, true)), 0U);
    EXPECT_EQ(SoftLevels(PictureLevels(Disc(256, true), 0, false)), 0U);
}

}  // namespace
}  // namespace qv
