#include "engine/render/bitmap.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "engine/render/texture_state.h"

namespace qv {
namespace {

constexpr int kChannels = 4;

std::size_t OffsetOf(const Bitmap& bitmap, int x, int y) {
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + static_cast<std::size_t>(x)) *
           kChannels;
}

}  // namespace

Bitmap Bitmap::Blank(int width, int height) {
    Bitmap bitmap{.width = std::max(width, 0), .height = std::max(height, 0), .bytes = {}};
    bitmap.bytes.resize(OffsetOf(bitmap, 0, bitmap.height));
    return bitmap;
}

std::optional<Bitmap> Bitmap::Load(const std::filesystem::path& file) {
    Bitmap bitmap;
    stbi_set_flip_vertically_on_load_thread(1);
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load(file.c_str(), &bitmap.width, &bitmap.height, nullptr, kChannels), stbi_image_free);
    if (!pixels) return std::nullopt;
    bitmap.bytes.assign(pixels.get(), pixels.get() + OffsetOf(bitmap, 0, bitmap.height));
    return bitmap;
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
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    const auto write = [](void* stream, void* data, int size) {
        static_cast<std::ofstream*>(stream)->write(static_cast<const char*>(data), size);
    };
    stbi_flip_vertically_on_write(1);
    stbi_write_force_png_filter = 1;  // trying all five filters on every row takes twice as long
    const bool encoded = stbi_write_png_to_func(write, &out, width, height, kChannels, bytes.data(), 0) != 0;
    out.close();
    return encoded && out.good();
}

}  // namespace qv
