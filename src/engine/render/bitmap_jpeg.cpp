/*
 * Saves a bitmap as JPEG: its pixels are flattened over black into top-down RGB, encoded by stb
 * into memory, and written out in one go. The file is opened only once encoding has succeeded, so
 * a failed encode leaves an existing one untouched.
 */
#include <fstream>

#include "engine/render/bitmap.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace qv {
namespace {

// Three bytes a pixel, the top row first, each pixel laid over black by its alpha.
std::vector<std::uint8_t> OpaqueTopDown(const Bitmap& bitmap) {
    std::vector<std::uint8_t> rgb(static_cast<size_t>(bitmap.width) * bitmap.height * 3);
    size_t out = 0;
    for (int y = bitmap.height - 1; y >= 0; --y) {
        const std::uint8_t* pixel = bitmap.bytes.data() + static_cast<size_t>(y) * bitmap.width * 4;
        for (int x = 0; x < bitmap.width; ++x, pixel += 4) {
            // The division rounds down: 200 at alpha 128 gives 25600 / 255 = 100.
            for (int channel = 0; channel < 3; ++channel)
                rgb[out++] = static_cast<std::uint8_t>(pixel[channel] * pixel[3] / 255);
        }
    }
    return rgb;
}

// The encoder hands over its output in pieces, in order, with `context` pointing to the vector
// that gathers them.
void Append(void* context, void* data, int size) {
    auto& encoded = *static_cast<std::vector<char>*>(context);
    encoded.insert(encoded.end(), static_cast<char*>(data), static_cast<char*>(data) + size);
}

}  // namespace

bool Bitmap::SaveJpeg(const std::filesystem::path& file, int quality) const {
    if (width <= 0 || height <= 0) return false;
    const std::vector<std::uint8_t> rgb = OpaqueTopDown(*this);
    std::vector<char> encoded;
    if (!stbi_write_jpg_to_func(&Append, &encoded, width, height, 3, rgb.data(), quality)) return false;
    std::ofstream out(file, std::ios::binary);
    out.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
    out.close();
    return out.good();
}

}  // namespace qv
