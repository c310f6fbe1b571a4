/*
 * Checks how a bitmap is halved and how it is saved as a JPEG. Halving is held against sizes and
 * pixels worked out by hand, then against a plain recomputation over pictures of varied bytes.
 * Saving is checked by reading the file back and looking for its markers, without decoding it. The
 * pixel checks count on four bytes a pixel, row after row.
 */
#include "engine/render/bitmap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/format.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

TEST(Bitmap, HalvesRoundingDownButKeepsAPixel) {
    const struct {
        int width, height, halfWidth, halfHeight;
    } cases[] = {{8, 6, 4, 3}, {7, 3, 3, 1}, {5, 1, 2, 1}, {1, 4, 1, 2}, {1, 1, 1, 1}};
    // 7x3 gives 3x1, while 1x4 gives 1x2: a side of 1 stays 1 instead of falling to 0.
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
    const PixelBytes half = picture.Halved().bytes;
    // The pixel at 1,1 stays blank and counts as 0. Each colour is then (255 + 2) / 4 = 64, and
    // alpha, set in three of the four, (765 + 2) / 4 = 191.
    EXPECT_EQ(std::vector<int>(half.begin(), half.end()), (std::vector<int>{64, 64, 64, 191}));

    Bitmap column = Bitmap::Blank(1, 2);
    column.Set(0, 1, {1, 1, 1, 1});
    const PixelBytes halfColumn = column.Halved().bytes;
    // One blank and one white pixel: (255 + 1) / 2 = 128, the half rounded up.
    EXPECT_EQ(std::vector<int>(halfColumn.begin(), halfColumn.end()), (std::vector<int>{128, 128, 128, 128}));
}

// Pictures of odd and even sides, one pixel high among them, whose pixels vary in every channel.
TEST(Bitmap, EveryHalvedPixelIsTheRoundedMeanOfTheTwoByTwoThatItCovers) {
    for (const auto& [width, height] : {std::pair{11, 6}, {16, 9}, {5, 1}, {2, 2}}) {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        Bitmap picture = Bitmap::Blank(width, height);
        // The values go through all of 0 to 250 before any repeats, so a wrong neighbour or
        // channel is likely to show.
        for (std::size_t i = 0; i < picture.bytes.size(); ++i)
            picture.bytes[i] = static_cast<std::uint8_t>(i * 89 % 251);
        const Bitmap half = picture.Halved();
        const auto at = [&](int x, int y, int channel) {
            // The row is held to the last one for the picture one pixel high. Columns need no such
            // limit while every width here is at least 2, as 2 * x + 1 then stays inside.
            return picture.bytes[static_cast<std::size_t>((std::min(y, height - 1) * width + x) * 4 + channel)];
        };
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                for (int channel = 0; channel < 4; ++channel) {
                    const int sum = at(2 * x, 2 * y, channel) + at(2 * x + 1, 2 * y, channel) +
                                    at(2 * x, 2 * y + 1, channel) + at(2 * x + 1, 2 * y + 1, channel);
                    // Adding 2 rounds to the nearest, halves upwards: a sum of 6 gives 2.
                    ASSERT_EQ(half.bytes[static_cast<std::size_t>((y * half.width + x) * 4 + channel)], (sum + 2) / 4)
                        << x << "," << y;
                }
            }
        }
    }
}

// A JPEG file of the picture's size: its start and end markers, and the size in its frame header.
TEST(Bitmap, SavesAJpegOfItsSize) {
    Bitmap bitmap = Bitmap::Blank(37, 21);
    for (int x = 0; x < 37; ++x) bitmap.Set(x, 3, {1, 0.5f, 0.25f, 1});
    const test::TempFolder folder;
    const std::string file = folder.Path() + "/picture.jpg";
    ASSERT_TRUE(bitmap.SaveJpeg(file));
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes.back(), 0xD9);
    // Starts past the start marker, and stops while the eight bytes after i can still be read.
    for (size_t i = 2; i + 8 < bytes.size(); ++i) {
        // FF C0 opens a baseline frame header. Two bytes of length and one of precision follow,
        // then height and width, high byte first; a progressive file has another marker and would
        // end in the failure below.
        if (bytes[i] != 0xFF || bytes[i + 1] != 0xC0) continue;
        EXPECT_EQ(bytes[i + 5] << 8 | bytes[i + 6], 21);
        EXPECT_EQ(bytes[i + 7] << 8 | bytes[i + 8], 37);
        return;
    }
    ADD_FAILURE() << "no frame header";
}

TEST(Bitmap, AnEmptyPictureIsNoJpeg) {
    const test::TempFolder folder;
    // The folder exists, so a missing path cannot be what makes saving fail.
    EXPECT_FALSE(Bitmap{}.SaveJpeg(folder.Path() + "/empty.jpg"));
}

}  // namespace
}  // namespace qv
