// A narrow picture in memory for the triangles that the processor paints, and what a painting within a reach left in
// it: every pixel within the reach shows one colour over what lay there, every other as it was, and the bytes past
// the picture's end untouched.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/composed_layers.h"
#include "engine/render/draw_list.h"

namespace qv::test {

inline constexpr int kRowsInReach = 3;
inline constexpr std::size_t kGuardBytes = 64;
inline constexpr std::uint8_t kUnderLevel = 90, kGuardLevel = 0xA5;

// A case of a row test: the picture's width, and the reach that a painting into it is asked to keep within.
struct RowsInReach {
    int width;
    DrawList::Scissor within;
};

// A picture `width` wide and kRowsInReach high of kUnderLevel, with kGuardBytes of kGuardLevel past its end.
inline ComposedFrame GuardedFrame(int width) {
    const std::size_t size = static_cast<std::size_t>(width) * kRowsInReach * 4;
    ComposedFrame frame{width, kRowsInReach, std::vector<std::uint8_t>(size, kUnderLevel)};
    frame.bytes.resize(size + kGuardBytes, kGuardLevel);
    return frame;
}

// The channels of `frame` that are not `rgba` (premultiplied) over kUnderLevel within `within`, or not kUnderLevel
// beyond it.
inline int ChannelsAmiss(const ComposedFrame& frame, const DrawList::Scissor& within,
                         const std::array<std::uint8_t, 4>& rgba) {
    const std::array<std::uint8_t, 4> painted = {
        Over(rgba[2], rgba[3], kUnderLevel), Over(rgba[1], rgba[3], kUnderLevel), Over(rgba[0], rgba[3], kUnderLevel),
        Over(rgba[3], rgba[3], kUnderLevel)};
    int amiss = 0;
    for (int y = 0; y < kRowsInReach; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const bool inside = x >= within.left && x < within.right && y >= within.bottom && y < within.top;
            for (int channel = 0; channel < 4; ++channel)
                amiss += frame.Row(y)[x * 4 + channel] != (inside ? painted[channel] : kUnderLevel);
        }
    }
    return amiss;
}

// Whether the bytes past the picture's end are as GuardedFrame left them.
inline bool GuardKept(const ComposedFrame& frame) {
    const auto end = frame.bytes.begin() + static_cast<std::ptrdiff_t>(frame.bytes.size() - kGuardBytes);
    return std::count(end, frame.bytes.end(), kGuardLevel) == static_cast<std::ptrdiff_t>(kGuardBytes);
}

}  // namespace qv::test
