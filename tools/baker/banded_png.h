// Large pictures are written in bands that inflate apart from each other, so that the game reads one on several
// threads at once. The file stays a PNG that any reader takes whole: its pixels are one zlib stream, flushed in full at
// each band's end so that no band refers to another's bytes, and each band's first row is filtered by its left
// neighbours alone. A private chunk, "bnDS", says where the bands begin: for each, its first row and the offset of its
// bytes in the stream, as 32-bit big-endian numbers after their count.
#pragma once

#include <string>

#include "bitmap.h"

namespace qv::baker {

// A picture of half a million pixels or more is written in bands of about 160 thousand pixels each, which a worker
// inflates and unfilters in about 2 ms, from 4 to 16 of them.
constexpr std::size_t kBandedPixels = 1 << 19;
constexpr std::size_t kBandPixels = 160'000;
constexpr int kFewestBands = 4, kMostBands = 16;

int BandsFor(std::size_t pixels);
std::string EncodeInBands(const Bitmap& bitmap, int bands);

}  // namespace qv::baker
