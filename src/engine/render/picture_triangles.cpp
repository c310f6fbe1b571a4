#include "engine/render/picture_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <span>
#include <utility>

#include "engine/async/worker_pool.h"
#include "engine/render/rectangles.h"
#include "engine/render/still_picture.h"
#include "engine/render/subpixels.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Corner = DrawList::PackedVertex;

std::int64_t FloorDivided(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// The triangle's corners in 256ths of a pixel, counter-clockwise, and its texture coordinates in texels of the level,
// less half a texel, with how much they grow a pixel across and up from the first corner.
struct Placed {
    std::array<std::int64_t, 3> x, y;
    std::array<Corner, 3> corners;
    float s = 0, t = 0, sAcross = 0, sUp = 0, tAcross = 0, tUp = 0;
    // The corners' colours, each channel of 1 at 255 and in the texels' order, run between them as the coordinates are.
    std::array<float, 4> tint = {}, tintAcross = {}, tintUp = {};
    float edge = 0, sharpness = 0;  // of a glyph's field, from the last corner, as the shader takes them
};

// Whether the corners add their light, having no alpha, as the skills' effects do.
bool Added(const std::array<Corner, 3>& corners) {
    return std::ranges::all_of(corners, [](const Corner& c) { return c.color[3] == 0; });
}

bool Untinted(const std::array<Corner, 3>& corners) {
    return std::ranges::all_of(
        corners, [](const Corner& c) { return c.color == std::array<std::uint8_t, 4>{255, 255, 255, 255}; });
}

// Twice the triangle's area in 256ths of a pixel squared, counter-clockwise above nothing.
std::int64_t TwiceArea(const std::array<std::int64_t, 3>& x, const std::array<std::int64_t, 3>& y) {
    return (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
}

// Texture coordinates are scaled by `w` and `h` and less `half`: texels less half a texel for a picture, as they stand
// for a falloff.
bool Place(const std::array<Corner, 3>& given, float w, float h, float half, Placed& p) {
    p.corners = given;
    p.edge = given[2].edge;
    p.sharpness = given[2].sharpness;
    for (int i = 0; i < 3; ++i) {
        p.x[i] = ToSubpixels(given[i].x);
        p.y[i] = ToSubpixels(given[i].y);
    }
    const std::int64_t twice = TwiceArea(p.x, p.y);
    if (twice == 0) return false;
    if (twice < 0) {
        std::swap(p.x[1], p.x[2]);
        std::swap(p.y[1], p.y[2]);
        std::swap(p.corners[1], p.corners[2]);
    }
    const std::array<Corner, 3>& c = p.corners;
    const float x1 = c[1].x - c[0].x, y1 = c[1].y - c[0].y, x2 = c[2].x - c[0].x, y2 = c[2].y - c[0].y;
    const float area = x1 * y2 - x2 * y1;
    if (area == 0) return false;
    const float s0 = c[0].u * w - half, s1 = c[1].u * w - half - s0, s2 = c[2].u * w - half - s0;
    const float t0 = c[0].v * h - half, t1 = c[1].v * h - half - t0, t2 = c[2].v * h - half - t0;
    p.s = s0;
    p.t = t0;
    p.sAcross = (s1 * y2 - s2 * y1) / area;
    p.sUp = (s2 * x1 - s1 * x2) / area;
    p.tAcross = (t1 * y2 - t2 * y1) / area;
    p.tUp = (t2 * x1 - t1 * x2) / area;
    for (int channel = 0; channel < 4; ++channel) {
        const auto level = [&](int i) { return static_cast<float>(c[i].color[channel]) / 255; };
        const float k1 = level(1) - level(0), k2 = level(2) - level(0);
        p.tint[channel] = level(0);
        p.tintAcross[channel] = (k1 * y2 - k2 * y1) / area;
        p.tintUp[channel] = (k2 * x1 - k1 * x2) / area;
    }
    return true;
}

// What painting a pixel of a shape's reach costs against copying one, for the bands' shares: a pixel painted costs
// some eight times a copied one, and a triangle covers about half the rectangle round it.
constexpr long long kShapesWeight = 4;

}  // namespace

int PaintingWeight(const Shading& shading) {
    // A picture's pixel, its texels sampled and blended, costs about half as much again as a plain or falling-off
    // colour's: so weighed, the bands of a fight's shakes with figures over them waited less for their slowest.
    constexpr int kPictureWeight = 6;
    const bool sampled = shading.fill == Shading::Fill::Picture || shading.fill == Shading::Fill::Laid;
    return sampled ? kPictureWeight : static_cast<int>(kShapesWeight);
}

namespace {

constexpr int kGroup = 8;
using Floats = float __attribute__((vector_size(kGroup * 4)));
using Ints = std::int32_t __attribute__((vector_size(kGroup * 4)));
using Group = std::uint8_t __attribute__((vector_size(kGroup * 4)));
using Shorts = std::uint16_t __attribute__((vector_size(kGroup * 2)));

constexpr Floats kLane = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr Ints kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};

// Wide vectors go by reference: passed by value, their layout would depend on the registers at hand.
[[gnu::always_inline]] inline void Floor(const Floats& value, Ints& floor) {
    const Ints truncated = __builtin_convertvector(value, Ints);
    floor = truncated + (value < __builtin_convertvector(truncated, Floats));
}

[[gnu::always_inline]] inline void Clamp(Ints& value, int most) {
    value = value < 0 ? 0 : value;
    value = value > most ? most : value;
}

// The eight pixels' share of each channel of their corners' colours, in the texels' order.
using Tints = std::array<Floats, 4>;

// The four texels round each of eight pixels from the lower left ones' columns and rows, each clamped to the picture's
// edges: `texel` reads one by its index.
template <typename Texel>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline void FourTexels(const PictureTexels& texels,
                                                                                          const Ints& column,
                                                                                          const Ints& row,
                                                                                          const Texel& texel, Ints& a,
                                                                                          Ints& b, Ints& c, Ints& d) {
    Ints left = column, right = column + 1, lower = row, upper = row + 1;
    Clamp(left, texels.width - 1);
    Clamp(right, texels.width - 1);
    Clamp(lower, texels.height - 1);
    Clamp(upper, texels.height - 1);
    lower *= texels.width;
    upper *= texels.width;
    _Pragma("clang loop unroll(full)") for (int k = 0; k < kGroup; ++k) {
        a[k] = texel(lower[k] + left[k]);
        b[k] = texel(lower[k] + right[k]);
        c[k] = texel(upper[k] + left[k]);
        d[k] = texel(upper[k] + right[k]);
    }
}

// The same for a picture of four bytes a texel where no texel is clamped, as within all but a picture's edges: each
// texel's right neighbour lies beside it, so a row's two are read at once.
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline bool FourTexelsInside(
    const PictureTexels& texels, const Ints& column, const Ints& row, Ints& a, Ints& b, Ints& c, Ints& d) {
    const Ints outside = (column < 0) | (column >= texels.width - 1) | (row < 0) | (row >= texels.height - 1);
    bool any = false;
    _Pragma("clang loop unroll(full)") for (int k = 0; k < kGroup; ++k) any |= outside[k] != 0;
    if (any) return false;
    // None below the first texel, so read as the bytes' pairs are (see BytePairs).
    const Ints lower = row * texels.width + column;
    const std::uint8_t* bytes = texels.rgba.data();
    const std::uint8_t* above = bytes + static_cast<std::ptrdiff_t>(texels.width) * 4;
    std::array<std::uint64_t, kGroup> lowerPairs, upperPairs;
    _Pragma("clang loop unroll(full)") for (int k = 0; k < kGroup; ++k) {
        const std::size_t place = static_cast<std::uint32_t>(lower[k]) * std::size_t{4};
        std::memcpy(&lowerPairs[k], bytes + place, 8);
        std::memcpy(&upperPairs[k], above + place, 8);
    }
    Ints lowerFirst, lowerSecond, upperFirst, upperSecond;
    std::memcpy(&lowerFirst, lowerPairs.data(), sizeof lowerFirst);
    std::memcpy(&lowerSecond, lowerPairs.data() + kGroup / 2, sizeof lowerSecond);
    std::memcpy(&upperFirst, upperPairs.data(), sizeof upperFirst);
    std::memcpy(&upperSecond, upperPairs.data() + kGroup / 2, sizeof upperSecond);
    a = __builtin_shufflevector(lowerFirst, lowerSecond, 0, 2, 4, 6, 8, 10, 12, 14);
    b = __builtin_shufflevector(lowerFirst, lowerSecond, 1, 3, 5, 7, 9, 11, 13, 15);
    c = __builtin_shufflevector(upperFirst, upperSecond, 0, 2, 4, 6, 8, 10, 12, 14);
    d = __builtin_shufflevector(upperFirst, upperSecond, 1, 3, 5, 7, 9, 11, 13, 15);
    return true;
}

#if defined(__x86_64__)
// The same where the eight pixels read one pair of rows, the lower at `row`, and columns within eight of one another
// that need no clamping, as the pixels of an upright picture shown at about its size or larger do: each row's eight
// texels from the leftmost loaded at once and picked by column, the very texels. False where they do not.
[[clang::no_sanitize("address", "undefined"), gnu::target("avx2")]] inline bool FourTexelsAlong(
    const PictureTexels& texels, const Ints& column, int row, Ints& a, Ints& b, Ints& c, Ints& d) {
    const int least = std::min(column[0], column[kGroup - 1]), most = std::max(column[0], column[kGroup - 1]);
    const int lower = std::clamp(row, 0, texels.height - 1), upper = std::clamp(row + 1, 0, texels.height - 1);
    const auto texelCount = static_cast<std::ptrdiff_t>(texels.rgba.size() / 4);
    const std::ptrdiff_t lowerFirst = static_cast<std::ptrdiff_t>(lower) * texels.width + least;
    const std::ptrdiff_t upperFirst = static_cast<std::ptrdiff_t>(upper) * texels.width + least;
    if (least < 0 || most + 1 > texels.width - 1 || most - least >= kGroup ||
        std::max(lowerFirst, upperFirst) + kGroup + 1 > texelCount) {
        return false;
    }
    __m256i picks;
    const Ints offsets = column - least;
    std::memcpy(&picks, &offsets, sizeof picks);
    const std::array<std::ptrdiff_t, 4> firsts = {lowerFirst, lowerFirst + 1, upperFirst, upperFirst + 1};
    const std::array<Ints*, 4> into = {&a, &b, &c, &d};
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        __m256i eight;
        std::memcpy(&eight, texels.rgba.data() + firsts[k] * 4, sizeof eight);
        const __m256i picked = _mm256_permutevar8x32_epi32(eight, picks);
        std::memcpy(into[k], &picked, sizeof picked);
    }
    return true;
}
#endif

// Whether all eight pixels are opaque.
[[gnu::always_inline]] inline bool Opaque(const Group& pixels) {
    Ints lanes;
    std::memcpy(&lanes, &pixels, sizeof lanes);
    return __builtin_reduce_and(lanes | 0xffffff) == -1;
}

// Whether any of the lanes holds a bit.
template <typename Lanes>
[[gnu::always_inline]] inline bool AnySet(const Lanes& lanes) {
    return __builtin_reduce_or(lanes) != 0;
}

// The order of a picture's channels, where it is known ahead for all of a triangle's texels, so that each channel is
// picked from its texels by a place known ahead too.
enum class Order : std::uint8_t { Either, Rgba, Bgra };

// Eight pixels' colours, bilinear between the four texels round each, times their tint where `kTinted`, rounded once,
// in BGRA order. Where `kAlong` and `level`, the pixels lie along one row of the picture's texels. False, the colours
// left unworked, where all their texels are clear: the pixels then come out clear whatever the weights and the tint.
template <bool kTinted, bool kAlong = false, Order kOrder = Order::Either>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline bool Sample(const PictureTexels& texels,
                                                                                      const Floats& s, const Floats& t,
                                                                                      const Tints& tints, Group& group,
                                                                                      [[maybe_unused]] bool level) {
    Ints i, j;
    Floor(s, i);
    Floor(t, j);
    const Floats across = s - __builtin_convertvector(i, Floats), up = t - __builtin_convertvector(j, Floats);
    const std::uint8_t* bytes = texels.rgba.data();
    const auto texel = [bytes](int at) {
        std::int32_t value;
        std::memcpy(&value, bytes + static_cast<std::ptrdiff_t>(at) * 4, 4);
        return value;
    };
    Ints a = {}, b = {}, c = {}, d = {};
    bool along = false;
#if defined(__x86_64__)
    if constexpr (kAlong) along = level && FourTexelsAlong(texels, i, j[0], a, b, c, d);
#endif
    if (!along && !FourTexelsInside(texels, i, j, a, b, c, d)) FourTexels(texels, i, j, texel, a, b, c, d);
    if (!AnySet(a | b | c | d)) return false;
    Ints colour = {};
    // RGBA in, BGRA out.
    constexpr int kTo[] = {16, 8, 0, 24};
    _Pragma("clang loop unroll(full)") for (int channel = 0; channel < 4; ++channel) {
        // A picture held in BGRA has its red where RGBA has its blue.
        const bool bgra = kOrder == Order::Either ? texels.bgra : kOrder == Order::Bgra;
        const int shift = (bgra && channel != 3 ? 2 - channel : channel) * 8;
        const Floats la = __builtin_convertvector((a >> shift) & 255, Floats);
        const Floats lb = __builtin_convertvector((b >> shift) & 255, Floats);
        const Floats lc = __builtin_convertvector((c >> shift) & 255, Floats);
        const Floats ld = __builtin_convertvector((d >> shift) & 255, Floats);
        const Floats low = la + (lb - la) * across, high = lc + (ld - lc) * across;
        Floats level = low + (high - low) * up;
        if constexpr (kTinted) level *= tints[channel];
        const Ints rounded = __builtin_convertvector(level + 0.5f, Ints);
        colour |= rounded << kTo[channel];
    }
    std::memcpy(&group, &colour, sizeof group);
    return true;
}

// Between two texels by a weight in 256ths of the second, rounded.
[[gnu::always_inline]] inline void Between(const Ints& first, const Ints& second, const Ints& weight, Ints& between) {
    between = (first * (256 - weight) + second * weight + 128) >> 8;
}

// Of a picture of a byte a texel, each of eight pixels' two texels side by side from `at`, none below the first, and
// the two a row of `stride` bytes on, each pair in a lane, the first in its low byte. Each lane's place, taken as
// unsigned, needs no widening by its sign, and the row above is read from its own first texel.
template <typename Lanes>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline void BytePairs(const std::uint8_t* bytes,
                                                                                         const Ints& at, int stride,
                                                                                         Lanes& lower, Lanes& upper) {
    const std::uint8_t* above = bytes + stride;
    _Pragma("clang loop unroll(full)") for (int k = 0; k < kGroup; ++k) {
        const auto place = static_cast<std::uint32_t>(at[k]);
        std::uint16_t pair;
        std::memcpy(&pair, bytes + place, 2);
        lower[k] = pair;
        std::memcpy(&pair, above + place, 2);
        upper[k] = pair;
    }
}

// The four texels round each of eight pixels of a glyph's field where none is clamped nor past the field's end: each
// pixel's two rows of texels are two loads of two bytes. False where one would be.
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline bool FieldTexelsInside(
    const PictureTexels& texels, const Ints& column, const Ints& row, Ints& a, Ints& b, Ints& c, Ints& d) {
    const int width = texels.width;
    const Ints at = row * width + column;
    const Ints outside = (column < 0) | (column >= width - 1) | (row < 0) | (row >= texels.height - 1) |
                         (at + width + 1 >= static_cast<std::int32_t>(texels.rgba.size()));
    bool any = false;
    _Pragma("clang loop unroll(full)") for (int k = 0; k < kGroup; ++k) any |= outside[k] != 0;
    if (any) return false;
    Ints lower, upper;
    BytePairs(texels.rgba.data(), at, width, lower, upper);
    a = lower & 255;
    b = lower >> 8;
    c = upper & 255;
    d = upper >> 8;
    return true;
}

#if defined(__x86_64__)
// The same where the eight pixels read one pair of rows, the lower at `row`, and columns within 15 of one another, as
// a label's upright glyphs do: each row's sixteen texels from the leftmost loaded at once and picked by column.
[[clang::no_sanitize("address", "undefined"), gnu::target("avx2")]] inline bool FieldTexelsAlong(
    const PictureTexels& texels, const Ints& column, int row, Ints& a, Ints& b, Ints& c, Ints& d) {
    const int least = std::min(column[0], column[kGroup - 1]), most = std::max(column[0], column[kGroup - 1]);
    const std::ptrdiff_t lowerFirst = static_cast<std::ptrdiff_t>(row) * texels.width + least;
    constexpr int kRow = 16;
    if (least < 0 || most + 1 > texels.width - 1 || most - least >= kRow - 1 || row < 0 ||
        row + 1 > texels.height - 1 ||
        lowerFirst + texels.width + kRow > static_cast<std::ptrdiff_t>(texels.rgba.size())) {
        return false;
    }
    // A pick of a byte into the lowest of each lane's four, the others cleared.
    const Ints offsets = (column - least) | static_cast<std::int32_t>(0x80808000);
    __m256i left, right;
    std::memcpy(&left, &offsets, sizeof left);
    right = _mm256_add_epi32(left, _mm256_set1_epi32(1));
    __m128i lowerRow, upperRow;
    std::memcpy(&lowerRow, texels.rgba.data() + lowerFirst, sizeof lowerRow);
    std::memcpy(&upperRow, texels.rgba.data() + lowerFirst + texels.width, sizeof upperRow);
    const __m256i lowers = _mm256_broadcastsi128_si256(lowerRow), uppers = _mm256_broadcastsi128_si256(upperRow);
    const std::array<__m256i, 4> picked = {_mm256_shuffle_epi8(lowers, left), _mm256_shuffle_epi8(lowers, right),
                                           _mm256_shuffle_epi8(uppers, left), _mm256_shuffle_epi8(uppers, right)};
    std::memcpy(&a, &picked[0], sizeof a);
    std::memcpy(&b, &picked[1], sizeof b);
    std::memcpy(&c, &picked[2], sizeof c);
    std::memcpy(&d, &picked[3], sizeof d);
    return true;
}
#endif

// Eight pixels of a glyph: the field between the four texels round each, its ink times the tint, rounded once. Where
// `kAlong` and `levelRow`, the pixels lie along one row of the field's texels.
template <bool kAlong>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline void SampleField(
    const PictureTexels& texels, float edge, float sharpness, const Floats& s, const Floats& t, const Tints& tints,
    Group& group, [[maybe_unused]] bool levelRow) {
    // In 256ths of a texel, from the texels' centres, rounded to the nearest.
    const Ints sFixed = __builtin_convertvector((s + 0.5f) * 256 + 0.5f, Ints) - 128;
    const Ints tFixed = __builtin_convertvector((t + 0.5f) * 256 + 0.5f, Ints) - 128;
    const Ints across = sFixed & 255, up = tFixed & 255;
    const std::uint8_t* bytes = texels.rgba.data();
    const auto size = static_cast<std::int32_t>(texels.rgba.size());
    const auto texel = [bytes, size](std::int32_t at) { return at < size ? static_cast<std::int32_t>(bytes[at]) : 0; };
    const Ints column = sFixed >> 8, row = tFixed >> 8;
    Ints a, b, c, d;
    bool along = false;
#if defined(__x86_64__)
    if constexpr (kAlong) along = levelRow && FieldTexelsAlong(texels, column, row[0], a, b, c, d);
#endif
    if (!along && !FieldTexelsInside(texels, column, row, a, b, c, d))
        FourTexels(texels, column, row, texel, a, b, c, d);
    Ints low, high, level;
    Between(a, b, across, low);
    Between(c, d, across, high);
    Between(low, high, up, level);
    Floats ink = (__builtin_convertvector(level, Floats) / 255 - edge) * sharpness + 0.5f;
    ink = ink < 0 ? 0 : ink;
    ink = ink > 1 ? 1 : ink;
    Ints colour = {};
    constexpr int kTo[] = {16, 8, 0, 24};
    _Pragma("clang loop unroll(full)") for (int channel = 0; channel < 4; ++channel) {
        const Ints rounded = __builtin_convertvector(ink * tints[channel] * 255 + 0.5f, Ints);
        colour |= rounded << kTo[channel];
    }
    std::memcpy(&group, &colour, sizeof group);
}

#if defined(__x86_64__)
// The light between each of eight pixels' two pairs of texels, the lower and the upper row's, by weights of 8 bits
// across and up, each step rounded as `SampleLight` rounds it: a pair's two products summed by one multiply-add of
// 16-bit halves, which no sum here overflows (255 * 256 + 128 at most).
[[gnu::target("avx2")]] inline void LightBetween(const Shorts& lower, const Shorts& upper, const Ints& across,
                                                 const Ints& up, Floats& level) {
    __m128i lowerPairs, upperPairs;
    std::memcpy(&lowerPairs, &lower, sizeof lowerPairs);
    std::memcpy(&upperPairs, &upper, sizeof upperPairs);
    // Each lane the first texel's weight in its low half and the second's in its high one.
    const Ints acrossWeights = (256 - across) | (across << 16), upWeights = (256 - up) | (up << 16);
    __m256i acrossBoth, upBoth;
    std::memcpy(&acrossBoth, &acrossWeights, sizeof acrossBoth);
    std::memcpy(&upBoth, &upWeights, sizeof upBoth);
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i low =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_cvtepu8_epi16(lowerPairs), acrossBoth), half), 8);
    const __m256i high =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_cvtepu8_epi16(upperPairs), acrossBoth), half), 8);
    const __m256i both = _mm256_or_si256(low, _mm256_slli_epi32(high, 16));
    const __m256 levels =
        _mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(both, upBoth), half), 8));
    std::memcpy(&level, &levels, sizeof level);
}
#endif

// Eight pixels of a white picture's light added, from its one channel: between the four texels round each pixel by
// weights of 8 bits, each step rounded, as the rasteriser filters a picture of bytes, then times the tint, rounded
// once, in BGRA order with no alpha. A byte a texel, read two at a time, in lanes of 16 bits: some times cheaper than
// the general sampler's four channels in floating point. False, as `Sample` gives it, where all the texels are dark,
// or none brighter than `unseen`, a level whose light the tint rounds to nothing. Where `kWide`, in the wider
// registers.
template <bool kWide>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline bool SampleLight(
    const PictureTexels& texels, const Floats& s, const Floats& t, const Tints& tints, std::uint8_t unseen,
    Group& group) {
    // The coordinates come in 256ths of a texel, the very values that the other samplers scale from texels, for a
    // scale by a power of two rounds as the value scaled does.
    const Ints sFixed = __builtin_convertvector((s + 128) + 0.5f, Ints) - 128;
    const Ints tFixed = __builtin_convertvector((t + 128) + 0.5f, Ints) - 128;
    Ints column = sFixed >> 8, row = tFixed >> 8;
    // The border round the picture stands for its edges' texels, so a column or row is held to it.
    column = column < -1 ? -1 : column;
    column = column > texels.width - 1 ? texels.width - 1 : column;
    row = row < -1 ? -1 : row;
    row = row > texels.height - 1 ? texels.height - 1 : row;
    const int stride = texels.width + 2;
    const Ints at = (row + 1) * stride + column + 1;
    Shorts lower, upper;
    BytePairs(texels.light.data(), at, stride, lower, upper);
    using Bytes = std::uint8_t __attribute__((vector_size(kGroup * 2)));
    const Bytes brightest = __builtin_elementwise_max(reinterpret_cast<Bytes>(lower), reinterpret_cast<Bytes>(upper));
    if (!AnySet(__builtin_elementwise_sub_sat(brightest, Bytes{} + unseen))) return false;
    Floats level;
#if defined(__x86_64__)
    if constexpr (kWide) {
        LightBetween(lower, upper, sFixed & 255, tFixed & 255, level);
    } else
#endif
    {
        const Shorts across = __builtin_convertvector(sFixed & 255, Shorts),
                     up = __builtin_convertvector(tFixed & 255, Shorts);
        const auto between = [](const Shorts& first, const Shorts& second, const Shorts& weight) {
            return static_cast<Shorts>((first * (256 - weight) + second * weight + 128) >> 8);
        };
        const Shorts low = between(lower & 255, lower >> 8, across), high = between(upper & 255, upper >> 8, across);
        level = __builtin_convertvector(between(low, high, up), Floats);
    }
    Ints colour = {};
    constexpr int kTo[] = {16, 8, 0};
    _Pragma("clang loop unroll(full)") for (int channel = 0; channel < 3; ++channel) {
        colour |= __builtin_convertvector(level * tints[channel] + 0.5f, Ints) << kTo[channel];
    }
    std::memcpy(&group, &colour, sizeof group);
    return true;
}

// The columns of each row in turn, from the lowest, within the triangle: a pixel whose centre lies on a side belongs
// to it only where the side falls, or runs level to the right, as the plain triangles give it. A sloping side bounds
// a row's first or last column by a quotient, stepped from row to row with its remainder instead of divided anew; a
// level side lets the row through or not.
class Sides {
public:
    Sides(const Placed& p, int y) {
        const std::int64_t centre = static_cast<std::int64_t>(y) * kSubpixels + kSubpixels / 2;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            const std::int64_t dx = p.x[j] - p.x[i], dy = p.y[j] - p.y[i];
            const std::int64_t least = dy < 0 || (dy == 0 && dx > 0) ? 0 : 1;
            const std::int64_t k = dx * (centre - p.y[i]) + dy * p.x[i] - dy * (kSubpixels / 2) - least;
            if (dy == 0) {
                _level = k;
                _levelStep = dx * kSubpixels;
                continue;
            }
            Bound& bound = _bounds[_count++];
            bound.last = dy > 0;
            bound.divisor = (dy > 0 ? dy : -dy) * kSubpixels;
            bound.quotient = FloorDivided(k, bound.divisor);
            bound.remainder = k - bound.quotient * bound.divisor;
            bound.quotientStep = FloorDivided(dx * kSubpixels, bound.divisor);
            bound.remainderStep = dx * kSubpixels - bound.quotientStep * bound.divisor;
        }
    }

    // The row's columns within the triangle, narrowed from `from` to before `to`, and the next row's made ready.
    [[gnu::always_inline]] void Row(int& from, int& to) {
        if (_level < 0) to = from;
        _level += _levelStep;
        for (int i = 0; i < _count; ++i) {
            Bound& bound = _bounds[i];
            if (bound.last) {
                to = static_cast<int>(std::min<std::int64_t>(to, bound.quotient + 1));
            } else {
                from = static_cast<int>(std::max<std::int64_t>(from, -bound.quotient));
            }
            bound.quotient += bound.quotientStep;
            bound.remainder += bound.remainderStep;
            const std::int64_t carry = bound.remainder >= bound.divisor;
            bound.remainder -= carry * bound.divisor;
            bound.quotient += carry;
        }
    }

private:
    struct Bound {
        std::int64_t quotient, remainder, quotientStep, remainderStep, divisor;
        bool last;  // of the row's last column, or else of its first
    };
    std::array<Bound, 3> _bounds;
    int _count = 0;
    std::int64_t _level = 0, _levelStep = 0;
};

// Whether one of the triangle's sides leaves every pixel centre of `within` outside it, by the rule that `Sides`
// follows, so that painting it there would paint nothing: a long ray's rectangle reaches many tiles that it misses.
// Each side's test is linear in the centre, so its nearest corner of the centres decides.
bool MissesEveryCentre(const Placed& p, const Scissor& within) {
    const std::int64_t left = within.left * kSubpixels + kSubpixels / 2;
    const std::int64_t right = (within.right - 1) * kSubpixels + kSubpixels / 2;
    const std::int64_t bottom = within.bottom * kSubpixels + kSubpixels / 2;
    const std::int64_t top = (within.top - 1) * kSubpixels + kSubpixels / 2;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const std::int64_t dx = p.x[j] - p.x[i], dy = p.y[j] - p.y[i];
        const std::int64_t least = dy < 0 || (dy == 0 && dx > 0) ? 0 : 1;
        // A centre lies inside the side where dy * (x - x_i) - dx * (y - y_i) + least is not above 0.
        const std::int64_t x = dy > 0 ? left : right, y = dx < 0 ? bottom : top;
        if (dy * (x - p.x[i]) - dx * (y - p.y[i]) + least > 0) return true;
    }
    return false;
}

// The rows whose pixels' centres lie between the triangle's lowest and highest corners, within `within`.
Scissor RowsReached(const Placed& p, const Scissor& within) {
    const auto low = [](const std::array<std::int64_t, 3>& v) {
        return static_cast<int>(FloorDivided(std::min({v[0], v[1], v[2]}), kSubpixels)) - 1;
    };
    const auto high = [](const std::array<std::int64_t, 3>& v) {
        return static_cast<int>(FloorDivided(std::max({v[0], v[1], v[2]}), kSubpixels)) + 2;
    };
    const std::int64_t lowest = std::min({p.y[0], p.y[1], p.y[2]}), highest = std::max({p.y[0], p.y[1], p.y[2]});
    const auto bottom = static_cast<int>(-FloorDivided(kSubpixels / 2 - lowest, kSubpixels));
    const auto top = static_cast<int>(FloorDivided(highest - kSubpixels / 2, kSubpixels)) + 1;
    return Intersection(within, {low(p.x), bottom, high(p.x), top});
}

// Eight pixels laid over those under them: added, or blended.
template <bool kAdds>
[[gnu::always_inline]] inline void Lay(const Group& over, Group& under) {
    if constexpr (kAdds) {
        under = __builtin_elementwise_add_sat(under, over);
    } else {
        BlendPixels(over, under);
    }
}

// Each pixel of the triangle within `within`, eight at a time: `colour` gives a group's colour, premultiplied, from
// its texture coordinates and, where `kTinted`, the corners' colour run to it; it is laid over what lies there, but
// where `colour` says that it is all clear, which leaves the pixels as they were. A row's last group, short of eight,
// lays clear pixels over those beyond it, which leaves them as they were, but where it reaches past the picture's edge.
template <bool kTinted, typename Colour, bool kAdds = false, bool kLevel = false>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double PaintEachPixel(const Placed& p,
                                                                                                ComposedFrame& frame,
                                                                                                const Scissor& within,
                                                                                                const Colour& colour) {
    const Scissor reach = RowsReached(p, within);
    if (IsEmpty(reach)) return 0;
    Sides sides(p, reach.bottom);
    // Held apart from the triangle, which the pixels written might otherwise overwrite for all the compiler knows.
    const float firstX = p.corners[0].x, firstY = p.corners[0].y, sAcross = p.sAcross, tAcross = p.tAcross;
    const std::array<float, 4> tintAcross = p.tintAcross;
    // A colour that runs level across the rows, as most corners' one colour does, is the same for a row's every pixel.
    const bool levelTint = tintAcross == std::array<float, 4>{};
    const int width = frame.width;
    double painted = 0;
    for (int y = reach.bottom; y < reach.top; ++y) {
        int from = reach.left, to = reach.right;
        sides.Row(from, to);
        if (from >= to) continue;
        const float up = static_cast<float>(y) + 0.5f - firstY;
        const float sRow = p.s + p.sUp * up, tRow = p.t + p.tUp * up;
        std::array<float, 4> tintRow = {};
        for (int channel = 0; channel < 4; ++channel) tintRow[channel] = p.tint[channel] + p.tintUp[channel] * up;
        Tints rowTints = {};
        for (int channel = 0; channel < 4; ++channel) rowTints[channel] = Floats{} + tintRow[channel];
        std::uint8_t* row = frame.Row(y);
        // The group of eight from column x, or of the row's last `count` where `kLast`.
        const auto group = [&]<bool kLast>(int x, int count) __attribute__((always_inline)) {
            const Floats across = (static_cast<float>(x) + 0.5f - firstX) + kLane;
            Tints tints = rowTints;
            if constexpr (kTinted) {
                if (!levelTint) {
                    _Pragma("clang loop unroll(full)") for (int channel = 0; channel < 4; ++channel) {
                        tints[channel] = tintRow[channel] + tintAcross[channel] * across;
                    }
                }
            }
            Group over;
            // Where `kLevel`, the texture's rows run level across the triangle's, so a row's pixels read one of them.
            const Floats t = kLevel ? Floats{} + tRow : tRow + tAcross * across;
            if (!colour(sRow + sAcross * across, t, tints, over)) return;
            std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(x) * 4;
            Group under;
            if constexpr (kLast) {
                over &= reinterpret_cast<Group>(kLaneIndex < count);
                if (x + kGroup > width) {
                    std::memcpy(&under, pixel, static_cast<std::size_t>(count) * 4);
                    Lay<kAdds>(over, under);
                    std::memcpy(pixel, &under, static_cast<std::size_t>(count) * 4);
                    return;
                }
            } else if (!kAdds && Opaque(over)) {
                // Opaque pixels blended over others come out as they are.
                std::memcpy(pixel, &over, sizeof over);
                return;
            }
            std::memcpy(&under, pixel, sizeof under);
            Lay<kAdds>(over, under);
            std::memcpy(pixel, &under, sizeof under);
        };
        // The whole groups, tested for nothing else, and then the row's last, shorter one.
        int x = from;
        for (; x + kGroup <= to; x += kGroup) group.template operator()<false>(x, kGroup);
        if (x < to) group.template operator()<true>(x, to - x);
        painted += to - from;
    }
    return painted;
}

// Where `kAlong`, the rows of a triangle whose texture coordinates run level across it read their texels along a row.
template <bool kTinted, bool kField = false, bool kAlong = false, Order kOrder = Order::Either>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double PaintPlaced(const Placed& p,
                                                                                             const PictureTexels& given,
                                                                                             ComposedFrame& frame,
                                                                                             const Scissor& within) {
    constexpr bool kColoured = kTinted || kField;
    const bool level = p.tAcross == 0;
    // Held apart, as the triangle is (see PaintEachPixel).
    const PictureTexels texels = given;
    const float edge = p.edge, sharpness = p.sharpness;
    const auto paint = [&]<bool kLevel>() __attribute__((always_inline)) {
        const auto sample = [&](const Floats& s, const Floats& t, const Tints& tints, Group& over)
                                __attribute__((always_inline, no_sanitize("address", "undefined"))) {
                                    if constexpr (kField) {
                                        SampleField<kAlong>(texels, edge, sharpness, s, t, tints, over, kLevel);
                                        return true;
                                    } else {
                                        return Sample<kTinted, kAlong, kOrder>(texels, s, t, tints, over, kLevel);
                                    }
                                };
        return PaintEachPixel<kColoured, decltype(sample), false, kLevel>(p, frame, within, sample);
    };
    // A row's pixels then read their texels from one pair of rows, worked out once for the row.
    if constexpr (kAlong) {
        if (level) return paint.template operator()<true>();
    }
    return paint.template operator()<false>();
}

// The regions' parts from row `bottom` to before `top`, each cleared and painted over.
double PaintBand(const DrawList& list, std::span<const PictureTexels> texels, ComposedFrame& frame,
                 std::span<const Scissor> regions, int bottom, int top) {
    double painted = 0;
    for (Scissor region : regions) {
        region = Intersection(region, {region.left, bottom, region.right, top});
        if (IsEmpty(region)) continue;
        for (int row = region.bottom; row < region.top; ++row) {
            std::memset(frame.Row(row) + static_cast<std::ptrdiff_t>(region.left) * 4, 0,
                        static_cast<std::size_t>(region.right - region.left) * 4);
        }
        std::size_t triangle = 0;
        for (const DrawList::Run& run : list.Runs()) {
            const Scissor within = Intersection(region, run.scissor);
            const std::uint32_t triangles = run.indexCount / 3;
            if (IsEmpty(within)) {
                triangle += triangles;
                continue;
            }
            for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
                const std::array corners{list.Vertices()[list.Indices()[i]], list.Vertices()[list.Indices()[i + 1]],
                                         list.Vertices()[list.Indices()[i + 2]]};
                painted += PaintPictureTriangle(corners, texels[triangle++], frame, within);
            }
        }
    }
    return painted;
}

// A stretch of a falloff between two stops a length apart: the nearer stop's distance, the length, and the slope of
// the strength along it.
struct Stretch {
    float from = 0, length = 0, slope = 0;
};

// A falloff's stretches, worked out once for a triangle rather than for each group of its pixels, held in place for
// as many stops as a falloff has, and the strength at its middle.
class Stretches {
public:
    explicit Stretches(std::span<const FalloffStop> stops) : _first(stops.empty() ? 0 : stops.front().strength) {
        for (std::size_t i = 1; i < stops.size(); ++i) {
            const float length = stops[i].distance - stops[i - 1].distance;
            if (length <= 0) continue;
            const Stretch stretch{stops[i - 1].distance, length, (stops[i].strength - stops[i - 1].strength) / length};
            if (_count < _held.size()) {
                _held[_count] = stretch;
            } else {
                if (_more.empty()) _more.assign(_held.begin(), _held.end());
                _more.push_back(stretch);
            }
            ++_count;
        }
    }

    float First() const { return _first; }
    std::span<const Stretch> All() const {
        return _more.empty() ? std::span<const Stretch>(_held.data(), _count) : std::span<const Stretch>(_more);
    }

private:
    float _first;
    std::size_t _count = 0;
    std::array<Stretch, 8> _held;
    std::vector<Stretch> _more;
};

// The falloff's strength at so many radii from its middle: each stretch between two stops adds its slope over as much
// of it as lies nearer.
[[gnu::always_inline]] inline void Strength(float first, std::span<const Stretch> stretches, const Floats& distance,
                                            Floats& strength) {
    strength = Floats{} + first;
    for (const Stretch& stretch : stretches) {
        Floats beyond = distance - stretch.from;
        beyond = beyond < 0 ? 0 : beyond;
        beyond = beyond > stretch.length ? stretch.length : beyond;
        strength += stretch.slope * beyond;
    }
}

// Eight pixels of the corners' colour, times the falloff's strength where its texture coordinates (s, t) lie where
// `kFalloff`, rounded once into BGRA order.
template <bool kFalloff>
[[gnu::always_inline]] inline void Shade(float first, std::span<const Stretch> stretches, const Floats& s,
                                         const Floats& t, const Tints& tints, Group& group) {
    Floats strength = Floats{} + 255;
    if constexpr (kFalloff) {
        const Floats across = s * 2 - 1, up = t * 2 - 1, squared = across * across + up * up;
        Floats distance;
        _Pragma("clang loop unroll(full)") for (int k = 0; k < kGroup; ++k) distance[k] = std::sqrt(squared[k]);
        Strength(first, stretches, distance, strength);
        strength *= 255;
    }
    Ints colour = {};
    constexpr int kTo[] = {16, 8, 0, 24};
    _Pragma("clang loop unroll(full)") for (int channel = 0; channel < 4; ++channel) {
        Floats level = tints[channel] * strength + 0.5f;
        level = level < 0 ? 0 : level;
        level = level > 255.5f ? 255.5f : level;
        colour |= __builtin_convertvector(level, Ints) << kTo[channel];
    }
    std::memcpy(&group, &colour, sizeof group);
}

template <bool kFalloff>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double PaintShadedPlaced(
    const Placed& p, std::span<const FalloffStop> stops, ComposedFrame& frame, const Scissor& within) {
    const Stretches falloff(kFalloff ? stops : std::span<const FalloffStop>{});
    // Held apart, as the triangle is (see PaintEachPixel).
    const float first = falloff.First();
    const std::span<const Stretch> stretches = falloff.All();
    // Plain colour of one colour at every corner is the same at every pixel, so it is worked out once.
    if (!kFalloff && p.tintAcross == std::array<float, 4>{} && p.tintUp == std::array<float, 4>{}) {
        Tints tints;
        for (int channel = 0; channel < 4; ++channel) tints[channel] = Floats{} + p.tint[channel];
        Group colour;
        Shade<false>(first, stretches, {}, {}, tints, colour);
        return PaintEachPixel<false>(p, frame, within,
                                     [&](const Floats&, const Floats&, const Tints&, Group& over)
                                         __attribute__((always_inline)) {
                                             over = colour;
                                             return true;
                                         });
    }
    return PaintEachPixel<true>(p, frame, within,
                                [&](const Floats& s, const Floats& t, const Tints& tints, Group& over)
                                    __attribute__((always_inline, no_sanitize("address", "undefined"))) {
                                        Shade<kFalloff>(first, stretches, s, t, tints, over);
                                        return true;
                                    });
}

double PaintShadedNarrow(const Placed& p, const Shading& shading, ComposedFrame& frame, const Scissor& within) {
    return shading.fill == Shading::Fill::Falloff ? PaintShadedPlaced<true>(p, shading.stops, frame, within)
                                                  : PaintShadedPlaced<false>(p, shading.stops, frame, within);
}

#if defined(__x86_64__)
[[clang::no_sanitize("address", "undefined"), gnu::target("avx2")]] double PaintShadedWide(const Placed& p,
                                                                                           const Shading& shading,
                                                                                           ComposedFrame& frame,
                                                                                           const Scissor& within) {
    return shading.fill == Shading::Fill::Falloff ? PaintShadedPlaced<true>(p, shading.stops, frame, within)
                                                  : PaintShadedPlaced<false>(p, shading.stops, frame, within);
}
#endif

// The brightest level of a white picture's light that the triangle's tint rounds to nothing in every channel, where
// its corners are of one colour, c in 255ths a channel: then a level L comes out as L * c / 255 rounded to the
// nearest (the product's rounding is far smaller than its least distance from a half, 1/510), so none does that is
// at most 127 / c. A tint run between corners of several colours counts only dark texels so.
std::uint8_t Unseen(const Placed& p) {
    const std::array<Corner, 3>& c = p.corners;
    if (c[1].color != c[0].color || c[2].color != c[0].color) return 0;
    const int most = std::max({c[0].color[0], c[0].color[1], c[0].color[2]});
    return static_cast<std::uint8_t>(most == 0 ? 255 : std::min(255, 127 / most));
}

// Light added, with no alpha to dim what lies under it.
template <bool kWide>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double PaintAddedPlaced(
    const Placed& p, const PictureTexels& given, ComposedFrame& frame, const Scissor& within) {
    const PictureTexels texels = given;  // held apart, as the triangle is (see PaintEachPixel)
    const std::uint8_t unseen = Unseen(p);
    const auto sample = [&](const Floats& s, const Floats& t, const Tints& tints, Group& over)
                            __attribute__((always_inline, no_sanitize("address", "undefined"))) {
                                return SampleLight<kWide>(texels, s, t, tints, unseen, over);
                            };
    // Its texture coordinates in 256ths of a texel, which the light's sampling takes.
    Placed scaled = p;
    for (float* coordinate : {&scaled.s, &scaled.t, &scaled.sAcross, &scaled.sUp, &scaled.tAcross, &scaled.tUp})
        *coordinate *= 256;
    return PaintEachPixel<true, decltype(sample), true>(scaled, frame, within, sample);
}

double PaintNarrow(const Placed& p, const PictureTexels& texels, ComposedFrame& frame, const Scissor& within) {
    if (texels.field) return PaintPlaced<true, true>(p, texels, frame, within);
    if (!texels.light.empty() && Added(p.corners)) return PaintAddedPlaced<false>(p, texels, frame, within);
    return Untinted(p.corners) ? PaintPlaced<false>(p, texels, frame, within)
                               : PaintPlaced<true>(p, texels, frame, within);
}

#if defined(__x86_64__)
// The same, in the wider registers of processors that have them.
[[clang::no_sanitize("address", "undefined"), gnu::target("avx2")]] double PaintWide(const Placed& p,
                                                                                     const PictureTexels& texels,
                                                                                     ComposedFrame& frame,
                                                                                     const Scissor& within) {
    if (texels.field) return PaintPlaced<true, true, true>(p, texels, frame, within);
    if (!texels.light.empty() && Added(p.corners)) return PaintAddedPlaced<true>(p, texels, frame, within);
    const auto pictured = [&]<Order kOrder>() __attribute__((always_inline)) {
        return Untinted(p.corners) ? PaintPlaced<false, false, true, kOrder>(p, texels, frame, within)
                                   : PaintPlaced<true, false, true, kOrder>(p, texels, frame, within);
    };
    return texels.bgra ? pictured.template operator()<Order::Bgra>() : pictured.template operator()<Order::Rgba>();
}
#endif

// Paints the placed triangle within the frame's part of `within`, in the wider registers where the processor has them.
template <typename Fill>
double PaintInside(const Placed& placed, const Fill& fill, ComposedFrame& frame, const Scissor& within,
                   double (*narrow)(const Placed&, const Fill&, ComposedFrame&, const Scissor&),
                   [[maybe_unused]] double (*wide)(const Placed&, const Fill&, ComposedFrame&, const Scissor&)) {
    const Scissor inside = Intersection(within, frame.Pixels());
    if (IsEmpty(inside) || MissesEveryCentre(placed, inside)) return 0;
#if defined(__x86_64__)
    static const bool wider = __builtin_cpu_supports("avx2");
    if (wider) return wide(placed, fill, frame, inside);
#endif
    return narrow(placed, fill, frame, inside);
}

#if !defined(__x86_64__)
// Where there are no wider registers to choose.
constexpr auto PaintWide = PaintNarrow;
constexpr auto PaintShadedWide = PaintShadedNarrow;
#endif

// The texels of a picture laid at its own size on whole pixels, where the triangle covers their pixels' centres, each
// row of them blended as it stands; a texel's column is the pixel's plus `across`, and its row the pixel's plus `up`,
// or that less the pixel's, counted down, where the picture's rows run down the screen.
double LayTriangle(const std::array<Corner, 3>& corners, const PictureTexels& texels, ComposedFrame& frame,
                   const Scissor& within) {
    Placed p;
    if (texels.width <= 0 || texels.height <= 0 || !Place(corners, 1, 1, 0, p)) return 0;
    const Corner& c = corners[0];
    const int across = static_cast<int>(std::lround(c.u * static_cast<float>(texels.width) - c.x));
    const bool down = corners[1].y != c.y ? (corners[1].v - c.v) * (corners[1].y - c.y) < 0
                                          : (corners[2].v - c.v) * (corners[2].y - c.y) < 0;
    const int up = static_cast<int>(std::lround(c.v * static_cast<float>(texels.height) + (down ? c.y : -c.y)));
    const Scissor inside = Intersection(within, {0, 0, frame.width, frame.height});
    const Scissor pictured = down ? Scissor{-across, up - texels.height, texels.width - across, up}
                                  : Scissor{-across, -up, texels.width - across, texels.height - up};
    const Scissor reach = Intersection(inside, pictured);
    if (IsEmpty(reach) || MissesEveryCentre(p, reach)) return 0;
    Sides sides(p, reach.bottom);
    double painted = 0;
    for (int y = reach.bottom; y < reach.top; ++y) {
        int from = reach.left, to = reach.right;
        sides.Row(from, to);
        if (from >= to) continue;
        const int row = down ? up - 1 - y : y + up;
        BlendRow(frame.Row(y) + static_cast<std::ptrdiff_t>(from) * 4,
                 texels.rgba.data() + (static_cast<std::size_t>(row) * texels.width + from + across) * 4, to - from);
        painted += to - from;
    }
    return painted;
}

// The picture's triangle placed and painted, by `wide` where the processor has the wider registers.
double PaintPictureBy(const std::array<Corner, 3>& corners, const PictureTexels& texels, ComposedFrame& frame,
                      const Scissor& within,
                      double (*wide)(const Placed&, const PictureTexels&, ComposedFrame&, const Scissor&)) {
    Placed placed;
    if (texels.width <= 0 || texels.height <= 0 ||
        !Place(corners, static_cast<float>(texels.width), static_cast<float>(texels.height), 0.5f, placed)) {
        return 0;
    }
    return PaintInside(placed, texels, frame, within, PaintNarrow, wide);
}

}  // namespace

std::vector<std::uint8_t> LightOf(const PictureTexels& texels) {
    const int width = texels.width, height = texels.height, stride = width + 2;
    if (width <= 0 || height <= 0 || texels.field ||
        texels.rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return {};
    }
    std::vector<std::uint8_t> light(static_cast<std::size_t>(stride) * (height + 2));
    for (int y = -1; y <= height; ++y) {
        for (int x = -1; x <= width; ++x) {
            const std::uint8_t* texel =
                texels.rgba.data() +
                (static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4;
            if (texel[1] != texel[0] || texel[2] != texel[0] || texel[3] != texel[0]) return {};
            light[static_cast<std::size_t>(y + 1) * stride + x + 1] = texel[0];
        }
    }
    return light;
}

bool EnclosesNothing(const std::array<Corner, 3>& corners) {
    std::array<std::int64_t, 3> x, y;
    for (int i = 0; i < 3; ++i) {
        x[i] = ToSubpixels(corners[i].x);
        y[i] = ToSubpixels(corners[i].y);
    }
    return TwiceArea(x, y) == 0;
}

double PaintPictureTriangle(const std::array<Corner, 3>& corners, const PictureTexels& texels, ComposedFrame& frame,
                            const Scissor& within) {
    return PaintPictureBy(corners, texels, frame, within, PaintWide);
}

double PaintPictureTriangleNarrowly(const std::array<Corner, 3>& corners, const PictureTexels& texels,
                                    ComposedFrame& frame, const Scissor& within) {
    return PaintPictureBy(corners, texels, frame, within, PaintNarrow);
}

std::vector<int> BandEdges(std::span<const Scissor> regions, int bands, std::span<const Scissor> shapes,
                           std::span<const int> weights) {
    const Scissor bounds = BoundsOf(regions);
    std::vector<long long> widths(static_cast<std::size_t>(std::max(bounds.top - bounds.bottom, 0)));
    long long total = 0;
    for (const Scissor& region : regions) {
        if (IsEmpty(region)) continue;
        for (int y = region.bottom; y < region.top; ++y) widths[y - bounds.bottom] += region.right - region.left;
        total += Area(region);
    }
    // A shape's rows grow by its width where it reaches, from its lowest row on, and shrink back past its highest.
    std::vector<long long> growth(widths.size() + 1);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Scissor reach = Intersection(shapes[i], bounds);
        if (IsEmpty(reach)) continue;
        const long long weight = i < weights.size() ? weights[i] : kShapesWeight;
        growth[reach.bottom - bounds.bottom] += (reach.right - reach.left) * weight;
        growth[reach.top - bounds.bottom] -= (reach.right - reach.left) * weight;
        total += Area(reach) * weight;
    }
    long long reaching = 0;
    for (std::size_t row = 0; row < widths.size(); ++row) widths[row] += reaching += growth[row];
    std::vector<int> edges{bounds.bottom};
    long long below = 0;
    int y = bounds.bottom;
    for (int band = 1; band < bands; ++band) {
        while (y < bounds.top && below * bands < total * band) below += widths[y++ - bounds.bottom];
        edges.push_back(y);
    }
    edges.push_back(bounds.top);
    return edges;
}

double PaintPictureRuns(const DrawList& list, std::span<const PictureTexels> texels, ComposedFrame& frame,
                        std::span<const Scissor> regions, int bands) {
    bands = std::max(bands, 1);
    // Bands of about as much work each, the pictures lying unevenly over the rows: a figure's parts overlap, and
    // the cells that they lie in are of many sizes.
    std::vector<Scissor> reaches;
    if (bands > 1) {
        for (const DrawList::Run& run : list.Runs()) {
            for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) reaches.push_back(TrianglePixels(list, run, i));
        }
    }
    const std::vector<int> edges = BandEdges(regions, bands, reaches);
    std::vector<double> painted(static_cast<std::size_t>(bands));
    WorkerPool::Shared().Split(
        bands, [&](int band) { painted[band] = PaintBand(list, texels, frame, regions, edges[band], edges[band + 1]); },
        static_cast<double>(Area(BoundsOf(regions))));
    double sum = 0;
    for (const double part : painted) sum += part;
    return sum;
}

double PaintShadedTriangle(const std::array<Corner, 3>& corners, const Shading& shading, ComposedFrame& frame,
                           const Scissor& within) {
    if (shading.fill == Shading::Fill::Picture) return PaintPictureTriangle(corners, shading.texels, frame, within);
    if (shading.fill == Shading::Fill::Laid) return LayTriangle(corners, shading.texels, frame, within);
    Placed placed;
    if (!Place(corners, 1, 1, 0, placed)) return 0;
    return PaintInside(placed, shading, frame, within, PaintShadedNarrow, PaintShadedWide);
}

}  // namespace qv
