// A picture in main memory, and its PNG and JPEG files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/color.h"

namespace qv {

// Makes its elements without setting them, for bytes that are written whole before they are read: a picture's decoder
// writes every pixel, and zeroing them first would take the kernel's new pages on one thread, ahead of the decoders.
template <class T>
struct UnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    explicit UnsetAllocator(const UnsetAllocator<U>& /*other*/) {}

    template <class U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Arguments>
    void construct(U* at, Arguments&&... arguments) {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

// `resize` leaves new bytes unset; `assign(count, 0)` zeroes them.
using PixelBytes = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;

}  // namespace qv

#if QV_DEV
// Unoptimised, a vector of an allocator of its own makes, fills and frees its bytes a call for each, which in the
// sanitizers' build took a picture's tests half their time; there its members are made once, optimised, in
// pixel_bytes.cpp.
extern template class std::vector<std::uint8_t, qv::UnsetAllocator<std::uint8_t>>;
#endif

namespace qv {

// Four bytes a pixel (red, green, blue, straight alpha). As everywhere in the engine, y runs up: the first row is the
// bottom one.
struct Bitmap {
    int width = 0;
    int height = 0;
    PixelBytes bytes;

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
