// A picture in main memory, and its PNG and JPEG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/color.h"

namespace qv {

// Four bytes a pixel (red, green, blue, straight alpha). As everywhere in the engine, y runs up: the first row is the
// bottom one.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    // Transparent black.
    static Bitmap Blank(int width, int height);
    // Nothing when the file is missing or is no picture.
    static std::optional<Bitmap> Load(const std::filesystem::path& file);

    // Half the size, rounded down but at least a pixel; each pixel is the mean of the two by two that it covers.
    Bitmap Halved() const;

    Color At(int x, int y) const;
    void Set(int x, int y, Color color);
    [[nodiscard]] bool SavePng(const std::filesystem::path& file) const;
    // Opaque, over black; `quality` from 1 to 100.
    [[nodiscard]] bool SaveJpeg(const std::filesystem::path& file, int quality = 85) const;
};

}  // namespace qv
