// Pixels in memory and their PNG form.
#pragma once

#include "files.h"

#include <cstdint>

namespace qv::baker {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Rows from the top, alpha not multiplied in.
class Bitmap {
public:
    Bitmap(int width, int height);
    static Bitmap Load(const fs::path& png);
    void Save(const fs::path& png) const;

    int Width() const { return _width; }
    int Height() const { return _height; }
    Pixel& At(int x, int y) { return _pixels[static_cast<std::size_t>(y) * _width + x]; }
    Pixel At(int x, int y) const { return _pixels[static_cast<std::size_t>(y) * _width + x]; }

    // The smallest rectangle round everything visible; empty when nothing is.
    PixelRect InkBounds() const;
    // What lies outside this bitmap is transparent.
    Bitmap Crop(PixelRect area) const;
    // Repeats the source's edge pixels `bleed` times outwards, so that filtering never reaches a neighbour.
    void Paste(const Bitmap& source, int x, int y, int bleed);

private:
    int _width;
    int _height;
    std::vector<Pixel> _pixels;
};

}  // namespace qv::baker
