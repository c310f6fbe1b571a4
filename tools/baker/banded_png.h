// Large pictures are written in bands that inflate apart from each other, so that the game reads one on several
// threads at once. The file stays a PNG that any reader takes whole: its pixels are one zlib stream, flushed in full at
// each band's end so that no band refers to another's bytes, and each band's first row is filtered by its left
// neighbours alone. A private chunk, "bnDS", says where the bands begin: for each, its first row and the offset of its
// bytes in the stream, as 32-bit big-endian numbers after their count.
#pragma once

#include <string>

#include "bitmap.h"

namespace qv::baker {

constexpr std::size_t kBandedPixels = 1 << 20;
constexpr int kBands = 8;

std::string EncodeInBands(const Bitmap& bitmap, int bands);

}  // namespace qv::baker
