#include "engine/render/bitmap.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Bitmap, HalvesRoundingDownButKeepsAPixel) {
    const struct {
        int width, height, halfWidth, halfHeight;
    } cases[] = {{8, 6, 4, 3}, {7, 3, 3, 1}, {5, 1, 2, 1}, {1, 4, 1, 2}, {1, 1, 1, 1}};
    for (const auto& [width, height, halfWidth, halfHeight] : cases) {
        const Bitmap half = Bitmap::Blank(width, height).Halved();
        EXPECT_EQ(half.width, halfWidth) << width << "x" << height;
        EXPECT_EQ(half.height, halfHeight) << width << "x" << height;
        EXPECT_EQ(half.bytes.size(), std::size_t{4} * halfWidth * halfHeight);
    }
}

TEST(Bitmap, AHalvedPixelIsTheMeanOfTheTwoByTwoThatItCovers) {
    // The third column is left out, as a last odd one is.
    Bitmap picture = Bitmap::Blank(3, 2);
    picture.Set(0, 0, {1, 0, 0, 1});
    picture.Set(1, 0, {0, 1, 0, 1});
    picture.Set(0, 1, {0, 0, 1, 1});
    picture.Set(2, 0, {1, 1, 1, 1});
    picture.Set(2, 1, {1, 1, 1, 1});
    const std::vector<std::uint8_t> half = picture.Halved().bytes;
    EXPECT_EQ(std::vector<int>(half.begin(), half.end()), (std::vector<int>{64, 64, 64, 191}));

    Bitmap column = Bitmap::Blank(1, 2);
    column.Set(0, 1, {1, 1, 1, 1});
    const std::vector<std::uint8_t> halfColumn = column.Halved().bytes;
    EXPECT_EQ(std::vector<int>(halfColumn.begin(), halfColumn.end()), (std::vector<int>{128, 128, 128, 128}));
}

}  // namespace
}  // namespace qv
