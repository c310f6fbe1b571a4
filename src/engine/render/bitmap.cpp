/*
 * Moves pictures between PNG files and bitmaps held in memory, and reads, sets and halves their
 * pixels. Loading takes in the whole file, offers it to the plain reader first, and falls back on
 * libpng's simplified interface. Saving encodes in memory and then writes the result out. Pixel
 * positions come from one offset function, and a negative stride turns libpng's top-down rows into
 * the bitmap's bottom-up ones both ways, so no separate flip is needed.
 */
#include "engine/render/bitmap.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/render/plain_png.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

constexpr int kChannels = 4;

// Widened before multiplying, so that a large picture doesn't overflow an int. In a picture 10
// wide, (3, 2) lies at (2 * 10 + 3) * 4 = 92. With x 0 and y the height it gives the size of the
// whole buffer, which Blank and Halved rely on.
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
    // Checked before the vector is made, since a failed file_size returns the largest value there
    // is.
    if (error || !in) return std::nullopt;
    std::vector<std::uint8_t> content(size);
    in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(content.size()));
    // A file that turns out shorter than its measured size sets the fail bit, so a partial read
    // counts as none.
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
    // Only the header has been read so far, so its claimed size is weighed against the file's
    // length before Blank allocates for it. Leaving here skips png_image_finish_read, which would
    // otherwise release libpng's state, hence the explicit free.
    if (!CanHoldPixels(content->size(), image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // libpng converts grey, palette and 16-bit pictures to this layout by itself.
    image.format = PNG_FORMAT_RGBA;
    Bitmap bitmap = Blank(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, bitmap.bytes.data(), BottomUpStride(bitmap), nullptr))
        return std::nullopt;
    return bitmap;
}

namespace {

// The mean of the two by two pixels at `below` and `below + up`, each channel rounded.
void HalvePixel(const std::uint8_t* below, std::size_t across, std::size_t up, std::uint8_t* pixel) {
    for (int channel = 0; channel < kChannels; ++channel) {
        // Adding 2 before dividing rounds to the nearest: 10, 11, 11 and 10 sum to 42, and 44 / 4
        // gives 11.
        const unsigned sum =
            below[channel] + below[channel + across] + below[channel + up] + below[channel + up + across];
        pixel[channel] = static_cast<std::uint8_t>((sum + 2) / 4);
    }
}

// Two halved pixels at a time, from four pixels of each of the two rows, every channel summed in 16 bits.
[[clang::no_sanitize("address", "undefined")]] void HalveRow(const std::uint8_t* below, std::size_t up,
                                                             std::uint8_t* pixel, int count) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    using HalfWide = std::uint16_t __attribute__((vector_size(16)));
    using HalfBytes = std::uint8_t __attribute__((vector_size(8)));
    int x = 0;
    // Here `count` is in halved pixels, so each row must hold at least twice as many.
    for (; x + 2 <= count; x += 2, below += 4 * kChannels, pixel += 2 * kChannels) {
        Bytes lower, upper;
        std::memcpy(&lower, below, sizeof lower);
        std::memcpy(&upper, below + up, sizeof upper);
        const Wide sums = __builtin_convertvector(lower, Wide) + __builtin_convertvector(upper, Wide);
        // Of the four summed columns, `left` takes the first and third and `right` the second and
        // fourth, so adding them joins each pair of neighbours.
        const HalfWide left = __builtin_shufflevector(sums, sums, 0, 1, 2, 3, 8, 9, 10, 11);
        const HalfWide right = __builtin_shufflevector(sums, sums, 4, 5, 6, 7, 12, 13, 14, 15);
        const HalfBytes halved = __builtin_convertvector((left + right + 2) >> 2, HalfBytes);
        std::memcpy(pixel, &halved, sizeof halved);
    }
    // An odd count leaves one pixel, to which the loop has already advanced both pointers.
    if (x < count) HalvePixel(below, kChannels, up, pixel);
}

}  // namespace

// Sanitized, this loop would take a good part of a frame for a large picture.
[[clang::no_sanitize("address", "undefined")]] Bitmap Bitmap::Halved() const {
    // Every byte is written below.
    Bitmap half{.width = std::max(width / 2, 1), .height = std::max(height / 2, 1), .bytes = {}};
    // An odd last row or column is dropped: a picture 5 wide halves to 2.
    half.bytes.resize(OffsetOf(half, 0, half.height));
    const std::size_t across = width > 1 ? kChannels : 0;  // a side of one pixel is its own neighbour
    const std::size_t up = height > 1 ? OffsetOf(*this, 0, 1) : 0;
    for (int y = 0; y < half.height; ++y) {
        const std::uint8_t* below = bytes.data() + OffsetOf(*this, 0, 2 * y);
        std::uint8_t* pixel = half.bytes.data() + OffsetOf(half, 0, y);
        // HalveRow steps a whole pixel across, which in a picture one wide would be the next
        // row's.
        if (across == 0) {
            HalvePixel(below, across, up, pixel);
        } else {
            HalveRow(below, up, pixel, half.width);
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
    // `size` goes in as the buffer's capacity and comes back as the encoded length, which is what
    // gets written below.
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, bytes.data(), BottomUpStride(*this), nullptr))
        return false;
    std::ofstream out(file, std::ios::binary);
    out.write(encoded.data(), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so a late write error shows in the result, as does a
    // failed open.
    out.close();
    return out.good();
}

}  // namespace qv
