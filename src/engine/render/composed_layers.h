// Pictures laid over one another by the processor, as the rasteriser would paint them upright, a texel a pixel and
// premultiplied over, in 8 bits: the first one copied, each later one blended over what lies under it. Private to the
// renderer, which composes so a frame's first layers of kept pictures where it keeps their pixels in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"

namespace qv {

// A picture's pixels in memory: BGRA, premultiplied, its rows from the bottom.
struct KeptPixels {
    // Of a row's columns, from one to before the other: a stretch that holds something, all of it opaque or not. The
    // clear ones between are left out, and so are short ones of either kind, taken into those that hold something.
    struct Run {
        int from = 0, to = 0;
        bool opaque = false;
    };

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    // Once measured: the runs of each row, in order, row y's from runStarts[y] to before runStarts[y + 1].
    std::vector<Run> runs;
    std::vector<int> runStarts;

    const std::uint8_t* Row(int y) const { return bytes.data() + static_cast<std::size_t>(y) * width * 4; }
    std::span<const Run> RunsOf(int y) const {
        return std::span(runs).subspan(runStarts[y], runStarts[y + 1] - runStarts[y]);
    }
};

// Each row's runs, on the workers' threads.
void MeasureRuns(KeptPixels& pixels);
// Only the runs of the rows that the regions reach, where the others' were measured already and stand.
void MeasureRuns(KeptPixels& pixels, std::span<const DrawList::Scissor> regions);

// A picture laid with its bottom left corner at (x, y), painting only within `clip`.
struct ComposedLayer {
    const KeptPixels* pixels = nullptr;
    int x = 0;
    int y = 0;
    DrawList::Scissor clip;

    DrawList::Scissor Shown() const;
};

// Where the pictures are composed: a picture of the window's size, or of a band of its rows from `bottom` up, its rows
// from the top, as the window keeps them.
struct ComposedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
    int bottom = 0;

    std::uint8_t* Row(int y) { return bytes.data() + static_cast<std::size_t>(height - 1 - (y - bottom)) * width * 4; }
    const std::uint8_t* Row(int y) const {
        return bytes.data() + static_cast<std::size_t>(height - 1 - (y - bottom)) * width * 4;
    }
    DrawList::Scissor Pixels() const { return {0, bottom, width, bottom + height}; }
};

// What blending a premultiplied pixel over another gives in 8 bits, channel by channel, as the rasteriser rounds it:
// `under` times the complement of `alpha`, t, divided by 255 as (t + t / 256 + 128) / 256, plus `over`, held to 255.
// That is t / 255 rounded to the nearest but for some just over a half, which it rounds down: 223 under an alpha of 4,
// 219.502, comes to 219.
inline std::uint8_t Over(std::uint8_t over, std::uint8_t alpha, std::uint8_t under) {
    const unsigned kept = static_cast<unsigned>(under) * (255u - alpha);
    const unsigned sum = over + ((kept + (kept >> 8) + 128) >> 8);
    return static_cast<std::uint8_t>(sum < 255 ? sum : 255);
}

// Pixels of `over` blended into those of `under`, four bytes each in a vector of them, as `Over` blends each channel.
template <class Bytes>
[[gnu::always_inline]] inline void BlendPixels(const Bytes& over, Bytes& under) {
    constexpr std::size_t kBytes = sizeof(Bytes);
    using Wide = std::uint16_t __attribute__((vector_size(2 * kBytes)));
    Bytes alphas;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        alphas = __builtin_shufflevector(over, over, (I | 3)...);
    }(std::make_index_sequence<kBytes>());
    const Wide kept = __builtin_convertvector(under, Wide) * __builtin_convertvector(~alphas, Wide);
    under = __builtin_elementwise_add_sat(over, __builtin_convertvector((kept + (kept >> 8) + 128) >> 8, Bytes));
}

// Blends four pixels of `over` into `under`, as `Over` blends each channel.
inline void BlendFour(std::uint8_t* under, const std::uint8_t* over) {
    using Bytes = std::uint8_t __attribute__((vector_size(16)));
    Bytes top, bottom;
    std::memcpy(&top, over, sizeof top);
    std::memcpy(&bottom, under, sizeof bottom);
    BlendPixels(top, bottom);
    std::memcpy(under, &bottom, sizeof bottom);
}

// Blends `count` pixels of `over` into `under`, eight at a time where the processor has the wider registers, else four.
void BlendRow(std::uint8_t* under, const std::uint8_t* over, int count);

// Into the regions of `frame`, which the first layer covers, opaque: it is copied there, and every other one blended
// over, but where a nearer one's row is opaque or its own clear, by their measured runs. Split over the workers'
// threads in bands of rows. Returns the pixels composed, each layer's within the regions.
double ComposeLayers(std::span<const ComposedLayer> layers, std::span<const DrawList::Scissor> regions,
                     ComposedFrame& frame);

}  // namespace qv
