// Comparing pictures that a renderer painted.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "engine/render/bitmap.h"

namespace qv::test {

// The most that a channel of one pixel differs between the two; 256 when their sizes differ.
inline int LargestDifference(const Bitmap& a, const Bitmap& b) {
    if (a.bytes.size() != b.bytes.size()) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) largest = std::max(largest, std::abs(a.bytes[i] - b.bytes[i]));
    return largest;
}

}  // namespace qv::test
