#include "engine/render/plain_triangles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "engine/async/worker_pool.h"
#include "engine/render/rectangles.h"
#include "engine/render/subpixels.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using Corner = DrawList::PackedVertex;

// Corners within this many pixels of the picture's origin, whose 256ths a side's tests multiply within 64 bits; a
// triangle reaching farther, or to a corner that is not a number, is left to the rasteriser.
constexpr float kFarthest = 1 << 20;

bool NearEnough(const Corner& corner) { return std::abs(corner.x) <= kFarthest && std::abs(corner.y) <= kFarthest; }

// The quotient rounded down, for a positive divisor.
std::int64_t FloorDivided(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// One side's test along a row of pixel centres: a pixel at column x lies within it where a * (x * 256 + 128) + b >=
// least, so where x is at least, or at most, (b + 128 a - least) / (256 |a|) rounded down, as a is positive or
// negative; and b grows by `step` from row to row, which moves that quotient by whole steps and its remainder.
struct Side {
    std::int64_t a = 0, b = 0, least = 0, step = 0;
    std::int64_t divisor = 1, quotient = 0, remainder = 0, quotientStep = 0, remainderStep = 0;
};

// The side from corner i to the next, from the row of pixel centres at y (in 256ths). A centre on the side belongs to
// the triangle only where the side falls, or runs level to the right, as the rasteriser gives it in a picture kept in
// the window's order of rows: a triangle's left and lower sides. The triangle on its other side sees it rising, or
// running to the left, so each such pixel is painted once.
Side SideFrom(const PlainTriangle& t, int i, std::int64_t y) {
    const int j = (i + 1) % 3;
    const std::int64_t dx = t.x[j] - t.x[i], dy = t.y[j] - t.y[i];
    const bool owns = dy < 0 || (dy == 0 && dx > 0);
    Side side{-dy, dx * (y - t.y[i]) + dy * t.x[i], owns ? 0 : 1, dx * kSubpixels};
    if (dy != 0) {
        side.divisor = std::abs(dy) * kSubpixels;
        const std::int64_t value = side.b + side.a * (kSubpixels / 2) - side.least;
        side.quotient = FloorDivided(value, side.divisor);
        side.remainder = value - side.quotient * side.divisor;
        side.quotientStep = FloorDivided(side.step, side.divisor);
        side.remainderStep = side.step - side.quotientStep * side.divisor;
    }
    return side;
}

// A sloping side's bound on a row's columns, stepped from row to row with its remainder: going round the triangle
// counter-clockwise, a side that runs down bounds a row's first column, at -quotient, and one that runs up its last,
// at quotient.
struct Bound {
    std::int64_t quotient, remainder, quotientStep, remainderStep, divisor;

    explicit Bound(const Side& side)
        : quotient(side.quotient),
          remainder(side.remainder),
          quotientStep(side.quotientStep),
          remainderStep(side.remainderStep),
          divisor(side.divisor) {}

    void NextRow() {
        quotient += quotientStep;
        remainder += remainderStep;
        // Without a branch: the carry falls every which way along a shaft's sides.
        const std::int64_t carry = remainder >= divisor;
        remainder -= carry * divisor;
        quotient += carry;
    }
};

// The rows from `bottom` to before `top` narrowed to those within a level side: b + k step >= least at the k-th.
void NarrowRows(const Side& side, int& bottom, int& top) {
    if (side.step > 0) {
        const std::int64_t first = -FloorDivided(side.b - side.least, side.step);
        bottom = static_cast<int>(std::clamp<std::int64_t>(bottom + first, bottom, top));
    } else {
        const std::int64_t last = FloorDivided(side.b - side.least, -side.step);
        top = static_cast<int>(std::clamp<std::int64_t>(bottom + last + 1, bottom, top));
    }
}

// A row is painted four pixels at a time, each pixel's four channels side by side, as the picture holds them: a
// shaft's rows of a triangle are short, 17 pixels on average, and groups of eight cost more past a row's end than they
// save. A group's levels are blended as 16-bit numbers from their rounding on, so that they are narrowed to bytes once.
constexpr int kGroup = 4;
using Levels = float __attribute__((vector_size(kGroup * 16)));
using Wide = std::uint16_t __attribute__((vector_size(kGroup * 8)));
using Group = std::uint8_t __attribute__((vector_size(kGroup * 4)));

// Each channel's pixel within its group, its second and third pixels swapped: held so, the two halves of a group's
// levels narrow to 16 bits in the order of the pixels (the wider registers narrow each half of them apart).
constexpr std::size_t Swapped(std::size_t i) { return (i & ~std::size_t{12}) | (i & 4) << 1 | (i & 8) >> 1; }
constexpr Levels kPixelOf = []<std::size_t... I>(std::index_sequence<I...>) {
    return Levels{static_cast<float>(Swapped(I) / 4)...};
}(std::make_index_sequence<kGroup * 4>());
constexpr Wide kWidePixelOf = []<std::size_t... I>(std::index_sequence<I...>) {
    return Wide{static_cast<std::uint16_t>(I / 4)...};
}(std::make_index_sequence<kGroup * 4>());

// A group's levels rounded to the nearest as the rasteriser rounds them and held to 0 to 255; `pixels` holds each
// channel's pixel in the row, from the first painted. Within a triangle a level lies between its corners', so only
// the rounding of floating point takes one past 0 or 255, and it is held there once whole. Where the processor narrows
// to 16 bits held to 0 to 65,535 in one instruction (`HeldAsNarrowed`), the levels are held so and then to 255 as
// 16-bit numbers, twice as many a register; elsewhere that narrowing costs more than holding them to 255 at once.
template <bool HeldAsNarrowed>
[[gnu::always_inline]] inline void Rounded(const Levels& starts, const Levels& across, const Levels& pixels,
                                           Wide& levels) {
    using Ints = std::int32_t __attribute__((vector_size(sizeof(Levels))));
    const Ints whole = __builtin_convertvector(starts + across * pixels + 0.5f, Ints);
    const Ints lowest = __builtin_convertvector(kPixelOf * 0, Ints), highest = lowest + (HeldAsNarrowed ? 65535 : 255);
    const Wide swapped =
        __builtin_convertvector(__builtin_elementwise_max(__builtin_elementwise_min(whole, highest), lowest), Wide);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        levels = __builtin_shufflevector(swapped, swapped, Swapped(I)...);
    }(std::make_index_sequence<kGroup * 4>());
    if (HeldAsNarrowed) levels = __builtin_elementwise_min(levels, kWidePixelOf * 0 + 255);
}

// `BlendPixels`, with the levels over the pixels held as 16-bit numbers: the under pixels times the complement of the
// alpha, divided by 255 as (t + t / 256 + 128) / 256, plus the levels over them, held to 255.
[[gnu::always_inline]] inline void BlendLevels(const Wide& over, Group& under) {
    Wide alphas;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        alphas = __builtin_shufflevector(over, over, (I | 3)...);
    }(std::make_index_sequence<kGroup * 4>());
    const Wide kept = __builtin_convertvector(under, Wide) * (255 - alphas);
    const Wide sum = over + ((kept + (kept >> 8) + 128) >> 8);
    under = __builtin_convertvector(__builtin_elementwise_min(sum, kWidePixelOf * 0 + 255), Group);
}

// The row's last group, which may reach past its last pixel: it leaves those beyond it as they were, blending nothing
// over them, and one that reaches past the picture's edge is read and written only as far as the edge.
[[gnu::always_inline]] inline void BlendLast(Wide& over, std::uint8_t* pixel, int left, bool withinPicture) {
    if (left < kGroup) over &= kWidePixelOf < static_cast<std::uint16_t>(left);
    Group under;
    if (withinPicture) {
        std::memcpy(&under, pixel, sizeof under);
        BlendLevels(over, under);
        std::memcpy(pixel, &under, sizeof under);
        return;
    }
    std::memcpy(&under, pixel, static_cast<std::size_t>(left) * 4);
    BlendLevels(over, under);
    std::memcpy(pixel, &under, static_cast<std::size_t>(left) * 4);
}

// Each channel's level blended over the pixels under them, the row's whole groups first and then its last. Sanitized,
// this loop would take most of a second for a step of the battle's shafts.
template <bool HeldAsNarrowed>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline int PaintRow(const PlainTriangle& t,
                                                                                       std::uint8_t* row, int width,
                                                                                       int y, int from, int to) {
    const int count = to - from;
    const float dx = static_cast<float>(from) + 0.5f - t.firstX, dy = static_cast<float>(y) + 0.5f - t.firstY;
    using Four = float __attribute__((vector_size(16)));
    Four level, across, up;
    std::memcpy(&level, t.level.data(), sizeof level);
    std::memcpy(&across, t.across.data(), sizeof across);
    std::memcpy(&up, t.up.data(), sizeof up);
    // Each channel's level at the row's first pixel, worked out as one channel alone would be.
    const Four start = level + across * dx + up * dy;
    Levels starts, acrossEach;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        starts = __builtin_shufflevector(start, start, (I % 4)...);
        acrossEach = __builtin_shufflevector(across, across, (I % 4)...);
    }(std::make_index_sequence<kGroup * 4>());
    std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(from) * 4;
    const int whole = (count - 1) / kGroup * kGroup;
    Levels pixels = kPixelOf;
    for (int x = 0; x < whole; x += kGroup, pixel += sizeof(Group), pixels += kGroup) {
        Group under;
        Wide over;
        Rounded<HeldAsNarrowed>(starts, acrossEach, pixels, over);
        std::memcpy(&under, pixel, sizeof under);
        BlendLevels(over, under);
        std::memcpy(pixel, &under, sizeof under);
    }
    Wide last;
    Rounded<HeldAsNarrowed>(starts, acrossEach, pixels, last);
    BlendLast(last, pixel, count - whole, from + whole + kGroup <= width);
    return count;
}

// The rows of a triangle whose sloping sides, from the first, are `Lefts` bounds of a row's first column and then
// `Rights` of its last.
template <bool HeldAsNarrowed, int Lefts, int Rights>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double PaintBetween(
    const PlainTriangle& t, const std::array<Side, 3>& sloping, ComposedFrame& frame, const Scissor& reach, int bottom,
    int top) {
    auto bounds = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Bound, Lefts + Rights>{Bound(sloping[I])...};
    }(std::make_index_sequence<Lefts + Rights>());
    double painted = 0;
    for (int y = bottom; y < top; ++y) {
        std::int64_t from = reach.left, to = reach.right;
        for (int i = 0; i < Lefts + Rights; ++i) {
            if (i < Lefts) {
                from = std::max(from, -bounds[i].quotient);
            } else {
                to = std::min(to, bounds[i].quotient + 1);
            }
            bounds[i].NextRow();
        }
        if (from < to) {
            painted +=
                PaintRow<HeldAsNarrowed>(t, frame.Row(y), frame.width, y, static_cast<int>(from), static_cast<int>(to));
        }
    }
    return painted;
}

bool IsLevel(const PlainTriangle& t, int side) { return t.y[side] == t.y[(side + 1) % 3]; }

std::int64_t CentreOfRow(int y) { return y * kSubpixels + kSubpixels / 2; }

template <bool HeldAsNarrowed>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double Paint(const PlainTriangle& t,
                                                                                       ComposedFrame& frame,
                                                                                       const Scissor& within) {
    const Scissor reach = Intersection(t.reach, within);
    int bottom = reach.bottom, top = reach.top;
    // A level side bounds the rows alone.
    for (int i = 0; i < 3; ++i) {
        if (IsLevel(t, i)) NarrowRows(SideFrom(t, i, CentreOfRow(bottom)), bottom, top);
    }
    if (bottom >= top) return 0;
    // The sloping sides, those that bound a row's first column first: one or two of each.
    std::array<Side, 3> sloping;
    int lefts = 0, count = 0;
    for (int i = 0; i < 3; ++i) {
        if (IsLevel(t, i)) continue;
        const Side side = SideFrom(t, i, CentreOfRow(bottom));
        if (side.a > 0) {
            sloping[count] = sloping[lefts];
            sloping[lefts++] = side;
        } else {
            sloping[count] = side;
        }
        ++count;
    }
    if (lefts == 2) return PaintBetween<HeldAsNarrowed, 2, 1>(t, sloping, frame, reach, bottom, top);
    if (count - lefts == 2) return PaintBetween<HeldAsNarrowed, 1, 2>(t, sloping, frame, reach, bottom, top);
    return PaintBetween<HeldAsNarrowed, 1, 1>(t, sloping, frame, reach, bottom, top);
}

template <bool HeldAsNarrowed>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline double PaintEach(
    std::span<const PlainTriangle> triangles, ComposedFrame& frame, const Scissor& within) {
    double painted = 0;
    for (const PlainTriangle& triangle : triangles) {
        if (Overlap(triangle.reach, within)) painted += Paint<HeldAsNarrowed>(triangle, frame, within);
    }
    return painted;
}

#if defined(__x86_64__)
// The same, in the wider registers of processors that have them, twice the pixels an instruction.
[[clang::no_sanitize("address", "undefined"), gnu::target("avx2")]] double PaintEachWide(
    std::span<const PlainTriangle> triangles, ComposedFrame& frame, const Scissor& within) {
    return PaintEach<true>(triangles, frame, within);
}
#endif

// The plane of each channel through the three corners; false for a triangle of no area.
bool SetUp(PlainTriangle& t, std::array<Corner, 3> corners, const Scissor& clip) {
    for (int i = 0; i < 3; ++i) {
        t.x[i] = ToSubpixels(corners[i].x);
        t.y[i] = ToSubpixels(corners[i].y);
    }
    const std::int64_t twice = (t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) - (t.x[2] - t.x[0]) * (t.y[1] - t.y[0]);
    if (twice == 0) return false;
    if (twice < 0) {
        std::swap(t.x[1], t.x[2]);
        std::swap(t.y[1], t.y[2]);
        std::swap(corners[1], corners[2]);
    }

    const float x1 = corners[1].x - corners[0].x, y1 = corners[1].y - corners[0].y;
    const float x2 = corners[2].x - corners[0].x, y2 = corners[2].y - corners[0].y;
    const float area = x1 * y2 - x2 * y1;
    if (area == 0) return false;
    // The list's colours are RGBA, the picture's BGRA.
    constexpr int kChannel[] = {2, 1, 0, 3};
    for (int channel = 0; channel < 4; ++channel) {
        const float c0 = corners[0].color[kChannel[channel]];
        const float c1 = corners[1].color[kChannel[channel]] - c0, c2 = corners[2].color[kChannel[channel]] - c0;
        t.level[channel] = c0;
        t.across[channel] = (c1 * y2 - c2 * y1) / area;
        t.up[channel] = (c2 * x1 - c1 * x2) / area;
    }
    t.firstX = corners[0].x;
    t.firstY = corners[0].y;
    const auto low = [](std::int64_t a, std::int64_t b, std::int64_t c) {
        return static_cast<int>(std::floor(static_cast<double>(std::min({a, b, c})) / kSubpixels)) - 1;
    };
    const auto high = [](std::int64_t a, std::int64_t b, std::int64_t c) {
        return static_cast<int>(std::ceil(static_cast<double>(std::max({a, b, c})) / kSubpixels)) + 1;
    };
    t.reach = Intersection(clip, {low(t.x[0], t.x[1], t.x[2]), low(t.y[0], t.y[1], t.y[2]),
                                  high(t.x[0], t.x[1], t.x[2]), high(t.y[0], t.y[1], t.y[2])});
    return !IsEmpty(t.reach);
}

}  // namespace

std::optional<std::vector<PlainTriangle>> PlainTriangles(const DrawList& list, std::size_t firstRun,
                                                         const Scissor& within) {
    std::vector<PlainTriangle> triangles;
    for (std::size_t r = firstRun; r < list.Runs().size(); ++r) {
        const DrawList::Run& run = list.Runs()[r];
        if (run.texture || run.stencil != DrawList::Stencil::Test || run.maskDepth != 0) return std::nullopt;
        const Scissor clip = Intersection(run.scissor, within);
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            const std::array<Corner, 3> corners = {list.Vertices()[list.Indices()[i]],
                                                   list.Vertices()[list.Indices()[i + 1]],
                                                   list.Vertices()[list.Indices()[i + 2]]};
            for (const Corner& corner : corners) {
                if (!NearEnough(corner) || corner.sharpness != 0) return std::nullopt;
            }
            PlainTriangle triangle;
            if (SetUp(triangle, corners, clip)) triangles.push_back(triangle);
        }
    }
    return triangles;
}

double PaintPlainTriangles(std::span<const PlainTriangle> triangles, ComposedFrame& frame, const Scissor& within) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return PaintEachWide(triangles, frame, within);
#endif
    return PaintEach<false>(triangles, frame, within);
}

double PaintBandOver(const KeptPixels& under, int x, int y, std::span<const PlainTriangle> triangles,
                     std::span<const Scissor> regions, ComposedFrame& frame, int bottom, int top,
                     std::vector<Scissor>* pieces) {
    double pixels = 0;
    for (const Scissor& region : regions) {
        const Scissor band = Intersection(region, {region.left, bottom, region.right, top});
        if (IsEmpty(band)) continue;
        for (int row = band.bottom; row < band.top; ++row) {
            std::memcpy(frame.Row(row) + static_cast<std::ptrdiff_t>(band.left) * 4,
                        under.Row(row - y) + static_cast<std::ptrdiff_t>(band.left - x) * 4,
                        static_cast<std::size_t>(band.right - band.left) * 4);
        }
        pixels += PaintPlainTriangles(triangles, frame, band);
        if (pieces) pieces->push_back(band);
    }
    return pixels;
}

int BandsOver(std::span<const PlainTriangle> triangles, const Scissor& bounds) {
    // A pixel of triangles costs some eight times a copied one: the battle's scenery at a step of its shafts in a
    // window of 1280x720, under a million pixels, painted on this thread alone took 2.1 ms of it.
    constexpr std::size_t kPaintingWeight = 8;
    const std::size_t work = static_cast<std::size_t>(Area(bounds)) * (triangles.empty() ? 1 : kPaintingWeight);
    return std::min(PartsToSplit(work), bounds.top - bounds.bottom);
}

namespace {

// Which bands of a painting over have been begun, and which ended. The workers' jobs share it and may outlive the
// painting: a job whose band was begun already does nothing.
struct Bands {
    explicit Bands(int count) : begun(static_cast<std::size_t>(count)), ended(static_cast<std::size_t>(count)) {}

    bool Begin(int band) { return !begun[static_cast<std::size_t>(band)].exchange(true); }
    void End(int band) {
        const std::scoped_lock lock(mutex);
        ended[static_cast<std::size_t>(band)] = true;
        changed.notify_all();
    }
    void Wait(int band) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended[static_cast<std::size_t>(band)]; });
    }

    std::vector<std::atomic<bool>> begun;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> ended;
};

// This thread paints the first band and then those that no worker has begun, from the last back, and hands on each as
// it ends: its own as it paints them, while their rows are still in its cache, then the workers' in turn.
template <class Take, class Hand>
void TakeAndHand(Bands& bands, int parts, const Take& take, const Hand& hand) {
    std::vector<bool> handed(static_cast<std::size_t>(parts));
    const auto handOn = [&](int part) {
        handed[static_cast<std::size_t>(part)] = true;
        hand(part);
    };
    take(0);
    handOn(0);
    for (int part = parts - 1; part > 0; --part) {
        if (take(part)) handOn(part);
    }
    for (int part = 1; part < parts; ++part) {
        if (handed[static_cast<std::size_t>(part)]) continue;
        bands.Wait(part);
        handOn(part);
    }
}

}  // namespace

double PaintOver(const KeptPixels& under, int x, int y, std::span<const PlainTriangle> triangles,
                 std::span<const Scissor> regions, ComposedFrame& frame, const BandPainted& painted) {
    const Scissor bounds = BoundsOf(regions);
    const int rows = bounds.top - bounds.bottom;
    if (rows <= 0) return 0;
    const int parts = BandsOver(triangles, bounds);
    std::vector<double> pixels(static_cast<std::size_t>(parts));
    std::vector<std::vector<Scissor>> pieces(static_cast<std::size_t>(parts));
    const auto paint = [&](int part) {
        const int bottom = bounds.bottom + rows * part / parts, top = bounds.bottom + rows * (part + 1) / parts;
        pixels[static_cast<std::size_t>(part)] =
            PaintBandOver(under, x, y, triangles, regions, frame, bottom, top, &pieces[static_cast<std::size_t>(part)]);
    };
    // The workers take the bands that this thread has not begun, from the second on. While it waits for theirs it
    // runs none of the workers' other jobs, of which the heaviest come first: a file's picture read whole, or the
    // pages of a picture's storage faulted in.
    const auto bands = std::make_shared<Bands>(parts);
    const auto take = [bands, &paint](int part) {
        if (!bands->Begin(part)) return false;
        paint(part);
        bands->End(part);
        return true;
    };
    for (int part = 1; part < parts; ++part)
        WorkerPool::Shared().Run([take, part] { take(part); }, static_cast<double>(Area(bounds)));
    TakeAndHand(*bands, parts, take, [&](int part) {
        if (painted) painted(pieces[static_cast<std::size_t>(part)]);
    });
    double sum = 0;
    for (const double part : pixels) sum += part;
    return sum;
}

}  // namespace qv
