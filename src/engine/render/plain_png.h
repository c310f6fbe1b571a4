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

}  // namespace qv
