/*
 * Reads, writes and rearranges RGBA pixels held row by row from the top. Load and Save use
 * libpng's simplified interface, except that Save hands large bitmaps to the banded encoder.
 */
#include "bitmap.h"

#include "banded_png.h"

#include <png.h>

#include <algorithm>

namespace qv::baker {

Bitmap::Bitmap(int width, int height)
    : _width(width), _height(height), _pixels(static_cast<std::size_t>(width) * height) {}

Bitmap Bitmap::Load(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, png.c_str())) {
        Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
        // Has to be set between the two calls: the first fills in the file's own format, the
        // second converts to the one found here, four bytes to match Pixel.
        image.format = PNG_FORMAT_RGBA;
        if (png_image_finish_read(&image, nullptr, bitmap._pixels.data(), 0, nullptr)) return bitmap;
    }
    throw std::runtime_error("cannot read " + png.string() + ": " + image.message);
}

void Bitmap::Save(const fs::path& png) const {
    if (const std::size_t pixels = static_cast<std::size_t>(_width) * _height; pixels >= kBandedPixels)
        return WriteFile(png, EncodeInBands(*this, BandsFor(pixels)));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = _width;
    image.height = _height;
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // An upper bound for the encoded size. The write replaces it with the true size, to which the
    // text is then cut.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, _pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot encode " + png.string() + ": " + image.message);
    encoded.resize(size);
    WriteFile(png, encoded);
}

PixelRect Bitmap::InkBounds() const {
    int left = _width, right = -1, top = _height, bottom = -1;
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            if (At(x, y).a == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            // Rows are visited downwards, so the latest one with ink is the lowest.
            bottom = y;
        }
    }
    return right < 0 ? PixelRect{} : PixelRect{left, top, right - left + 1, bottom - top + 1};
}

Bitmap Bitmap::Crop(PixelRect area) const {
    Bitmap cropped(area.width, area.height);
    // The loops cover just the overlap. With area.x = -2, column 0 lands in column 2 and the two
    // before it stay transparent.
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, _height); ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, _width); ++x)
            cropped.At(x - area.x, y - area.y) = At(x, y);
    return cropped;
}

void Bitmap::Paste(const Bitmap& source, int x, int y, int bleed) {
    // Writes without clipping, so the target needs `bleed` free pixels on each side: a 10 by 10
    // source with a bleed of 2 covers 14 by 14. The source must not be empty.
    for (int row = -bleed; row < source._height + bleed; ++row)
        for (int column = -bleed; column < source._width + bleed; ++column)
            At(x + column, y + row) =
                source.At(std::clamp(column, 0, source._width - 1), std::clamp(row, 0, source._height - 1));
}

}  // namespace qv::baker
