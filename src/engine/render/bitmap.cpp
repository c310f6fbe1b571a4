#include "engine/render/bitmap.h"

#include <png.h>

#include <algorithm>
#include <fstream>

#include "engine/render/plain_png.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

constexpr int kChannels = 4;

std::size_t OffsetOf(const Bitmap& bitmap, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(x)) *
           kChannels;
}

png_image NewImage() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    return image;
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || !in) return std::nullopt;
    std::vector<std::uint8_t> content(size);
    in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
    if (!in) return std::nullopt;
    return content;
}

// A file's first row is the top one.
int BottomUpStride(const Bitmap& bitmap) { return -bitmap.width * kChannels; }

}  // namespace

Bitmap Bitmap::Blank(int width, int height) {
    Bitmap bitmap{.width = std::max(width, 0), .height = std::max(height, 0), .bytes = {}};
    bitmap.bytes.assign(OffsetOf(bitmap, 0, bitmap.height), 0);
    return bitmap;
}

std::optional<Bitmap> Bitmap::Load(const std::filesystem::path& file) {
    const std::optional<std::vector<std::uint8_t>> content = ReadWhole(file);
    if (!content) return std::nullopt;
    if (std::optional<Bitmap> plain = ReadPlainPng(*content)) return plain;
    png_image image = NewImage();
    if (!png_image_begin_read_from_memory(&image, content->data(), content->size())) return std::nullopt;
    if (!CanHoldPixels(content->size(), image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap = Blank(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, bitmap.bytes.data(), BottomUpStride(bitmap), nullptr))
        return std::nullopt;
    return bitmap;
}

// Sanitized, this loop would take a good part of a frame for a large picture.
[[clang::no_sanitize("address", "undefined")]] Bitmap Bitmap::Halved() const {
    Bitmap half = Blank(std::max(width / 2, 1), std::max(height / 2, 1));
    const std::size_t across = width > 1 ? kChannels : 0;  // a side of one pixel is its own neighbour
    const std::size_t up = height > 1 ? OffsetOf(*this, 0, 1) : 0;
    std::uint8_t* pixel = half.bytes.data();
    for (int y = 0; y < half.height; ++y) {
        const std::uint8_t* below = bytes.data() + OffsetOf(*this, 0, 2 * y);
        for (int x = 0; x < half.width; ++x, below += 2 * across) {
            for (int channel = 0; channel < kChannels; ++channel) {
                const unsigned sum =
                    below[channel] + below[channel + across] + below[channel + up] + below[channel + up + across];
                *pixel++ = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

Color Bitmap::At(int x, int y) const {
    const auto channel = [&](std::size_t index) { return bytes[OffsetOf(*this, x, y) + index] / 255.0f; };
    return {channel(0), channel(1), channel(2), channel(3)};
}

void Bitmap::Set(int x, int y, Color color) {
    std::uint8_t* pixel = &bytes[OffsetOf(*this, x, y)];
    for (const float channel : {color.r, color.g, color.b, color.a}) *pixel++ = ChannelByte(channel);
}

bool Bitmap::SavePng(const std::filesystem::path& file) const {
    png_image image = NewImage();
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // Through memory, because libpng's own file writer deletes its target when a write fails.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<char> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, bytes.data(), BottomUpStride(*this), nullptr))
        return false;
    std::ofstream out(file, std::ios::binary);
    out.write(encoded.data(), static_cast<std::streamsize>(size));
    out.close();
    return out.good();
}

}  // namespace qv
