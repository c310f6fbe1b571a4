#include "engine/render/soft_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/render/bitmap.h"

namespace qv {
namespace {

// A picture of one colour whose alpha is `strength` at each texel's centre, in fractions of the picture.
Bitmap Falloff(int width, int height, const std::function<float(Vec2)>& strength, Color colour = {1, 0.9f, 0.6f, 1}) {
    Bitmap picture = Bitmap::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.Set(x, y, colour.WithAlpha(strength({(x + 0.5f) / width, (y + 0.5f) / height})));
    }
    return picture;
}

std::vector<Vec2> Corners(std::initializer_list<float> lanes, std::initializer_list<float> rows) {
    std::vector<Vec2> corners;
    for (const float row : rows) {
        for (const float lane : lanes) corners.push_back({lane, row});
    }
    return corners;
}

// How far the straight runs of the grid's triangles lie from the picture, at most, in levels.
float LargestMiss(const Bitmap& picture, const SoftGrid& grid, const std::vector<float>& strengths) {
    float largest = 0;
    for (int row = 0; row + 1 < grid.Rows(); ++row) {
        for (int lane = 0; lane + 1 < grid.lanes; ++lane) {
            const std::size_t a = grid.At(lane, row), b = grid.At(lane + 1, row);
            const std::size_t c = grid.At(lane + 1, row + 1), d = grid.At(lane, row + 1);
            for (const auto& [p, q, r] : {std::array{a, b, c}, std::array{a, c, d}}) {
                for (float u = 0; u <= 1; u += 0.05f) {
                    for (float v = 0; u + v <= 1; v += 0.05f) {
                        const Vec2 at = grid.corners[p] * (1 - u - v) + grid.corners[q] * u + grid.corners[r] * v;
                        const float run = strengths[p] * (1 - u - v) + strengths[q] * u + strengths[r] * v;
                        largest = std::max(largest, 255 * std::abs(run - PictureStrength(picture, at)));
                    }
                }
            }
        }
    }
    return largest;
}

TEST(SoftGrid, AnEvenRampIsReadAsItIsAndTheCornersOfACurveMeetItHalfway) {
    const Bitmap ramp = Falloff(64, 32, [](Vec2 at) { return at.x * 0.8f + at.y * 0.2f; });
    const std::optional<SoftGrid> even = MeasureSoftGrid(ramp, Corners({0.1f, 0.4f, 0.9f}, {0.2f, 0.5f, 0.8f}), 3);
    ASSERT_TRUE(even);
    ASSERT_EQ(even->Rows(), 3);
    for (std::size_t i = 0; i < even->corners.size(); ++i)
        EXPECT_NEAR(even->strengths[i], PictureStrength(ramp, even->corners[i]), 1.5f / 255) << i;

    // A bowl across, darkest in the middle: the straight runs lie above it between the corners.
    const Bitmap bowl = Falloff(64, 32, [](Vec2 at) { return 0.1f + 3.2f * (at.x - 0.5f) * (at.x - 0.5f); });
    const std::optional<SoftGrid> curved =
        MeasureSoftGrid(bowl, Corners({0.05f, 0.3f, 0.5f, 0.7f, 0.95f}, {0.2f, 0.8f}), 5);
    ASSERT_TRUE(curved);
    std::vector<float> read;
    for (const Vec2 corner : curved->corners) read.push_back(PictureStrength(bowl, corner));
    EXPECT_LT(curved->strengths[curved->At(2, 0)], read[curved->At(2, 0)]) << "lowered under the runs' middles";
    EXPECT_LT(LargestMiss(bowl, *curved, curved->strengths), 0.75f * LargestMiss(bowl, *curved, read));
}

// A grid follows only what changes slowly between its corners: over stripes, or a curve too tight for it, its runs
// would miss the picture by far more than the most it may, and it is not measured.
TEST(SoftGrid, APictureWithMoreDetailThanTheGridFollowsIsNotMeasured) {
    const auto stripes = [](Vec2 at) { return static_cast<int>(at.x * 16) % 2 == 0 ? 0.9f : 0.1f; };
    const auto bowl = [](Vec2 at) { return 0.1f + 3.2f * (at.x - 0.5f) * (at.x - 0.5f); };
    const auto ramp = [](Vec2 at) { return at.x * 0.8f + at.y * 0.2f; };
    const struct {
        std::function<float(Vec2)> strength;
        float mostMissed;
        bool measured;
    } cases[] = {{stripes, 4.0f / 255, false},
                 {stripes, 1, true},
                 {bowl, 4.0f / 255, false},
                 {bowl, 10.0f / 255, true},
                 {ramp, 1.0f / 255, true}};
    for (const auto& c : cases) {
        const Bitmap picture = Falloff(64, 32, c.strength);
        const auto grid =
            MeasureSoftGrid(picture, Corners({0.05f, 0.3f, 0.5f, 0.7f, 0.95f}, {0.2f, 0.8f}), 5, c.mostMissed);
        EXPECT_EQ(grid.has_value(), c.measured) << c.mostMissed * 255;
        if (grid) EXPECT_LE(LargestMiss(picture, *grid, grid->strengths), c.mostMissed * 255 + 0.01f);
    }
}

TEST(SoftGrid, APictureOfMoreThanOneColourOrAGridOfNoCellsIsNotMeasured) {
    Bitmap two = Falloff(16, 16, [](Vec2 at) { return at.x; });
    two.Set(3, 3, Color{0, 0, 1, 0.5f});
    EXPECT_FALSE(MeasureSoftGrid(two, Corners({0.2f, 0.8f}, {0.2f, 0.8f}), 2));
    two.Set(3, 3, Color{0, 0, 1, 0});  // a clear texel has no colour to speak of
    EXPECT_TRUE(MeasureSoftGrid(two, Corners({0.2f, 0.8f}, {0.2f, 0.8f}), 2));
    EXPECT_FALSE(MeasureSoftGrid(two, Corners({0.2f, 0.8f}, {0.2f}), 2)) << "a single row";
    EXPECT_FALSE(MeasureSoftGrid(two, Corners({0.2f, 0.5f, 0.8f}, {0.2f, 0.8f}), 4)) << "rows of another length";
}

}  // namespace
}  // namespace qv
