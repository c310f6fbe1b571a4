#include "support/pictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qv::test {

std::filesystem::path SavedPicture(int width, int height, const Texture::PixelFunction& pixel,
                                   const std::string& name) {
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / fmt::format("qv-{}-{}.png", name, getpid());
    Bitmap picture = Bitmap::Blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.Set(x, y, pixel(x, y));
    }
    EXPECT_TRUE(picture.SavePng(file));
    return file;
}

}  // namespace qv::test
