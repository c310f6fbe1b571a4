// The PNG files that the baker and the screenshots write: 8 bits a channel of red, green, blue and alpha, not
// interlaced, and no colour space but sRGB. Read whole in one pass, their pixels come about three times as fast as
// through libpng, which inflates them row by row. A large picture that the baker wrote in bands, which a "bnDS" chunk
// lists, is read a band on each of the workers' threads; bands that do not read leave it to be read whole. Private to
// the renderer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/render/bitmap.h"

namespace qv {

// Nothing for a file of any other kind, and for one that is damaged; libpng then reads it or tells why not.
std::optional<Bitmap> ReadPlainPng(std::span<const std::uint8_t> file);

// Whether so many bytes of a file could hold a picture of this size: deflate makes at most 1032 bytes of each, and the
// smallest pixels are a bit. A header that claims more is damaged, and is refused before its pixels take any memory.
bool CanHoldPixels(std::size_t fileBytes, std::uint64_t width, std::uint64_t height);

}  // namespace qv
