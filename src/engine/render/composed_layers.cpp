#include "engine/render/composed_layers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "engine/async/worker_pool.h"
#include "engine/render/rectangles.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// Each pixel's own, for the few that do not make four.
void BlendEach(std::uint8_t* under, const std::uint8_t* over, int count) {
    for (int i = 0; i < count * 4; i += 4) {
        const std::uint8_t alpha = over[i + 3];
        for (int channel = 0; channel < 4; ++channel)
            under[i + channel] = Over(over[i + channel], alpha, under[i + channel]);
    }
}

// Stretches of a row's columns, from one to before the other, in order and apart.
using Stretches = std::vector<std::pair<int, int>>;

void Cover(Stretches& covered, int from, int to) {
    if (from >= to) return;
    auto at = std::ranges::lower_bound(covered, std::pair(from, from));
    at = covered.insert(at, {from, to});
    // Joined with those it meets on either side.
    if (at != covered.begin() && std::prev(at)->second >= at->first) {
        std::prev(at)->second = std::max(std::prev(at)->second, at->second);
        at = std::prev(covered.erase(at));
    }
    while (std::next(at) != covered.end() && std::next(at)->first <= at->second) {
        at->second = std::max(at->second, std::next(at)->second);
        covered.erase(std::next(at));
    }
}

// Stretches of a layer's row to lay, from one to before the other, and whether they are opaque.
using Laid = std::vector<std::tuple<int, int, bool>>;

// What of `from` to `to` the stretches leave, added to `left` as `opaque` or not.
void AddUncovered(const Stretches& covered, int from, int to, bool opaque, Laid& left) {
    for (const auto& [coverFrom, coverTo] : covered) {
        if (coverTo <= from) continue;
        if (coverFrom >= to) break;
        if (coverFrom > from) left.emplace_back(from, coverFrom, opaque);
        from = std::max(from, coverTo);
    }
    if (from < to) left.emplace_back(from, to, opaque);
}

// The work of one band: the layers' rows, kept from one row to the next.
struct Band {
    std::span<const ComposedLayer> layers;
    ComposedFrame& frame;
    Stretches covered;
    std::vector<Laid> shown;  // of each layer, in the row
    double composed = 0;

    // Nearest first, each layer's runs that no nearer one hides where it is opaque, and then from the farthest each
    // one laid over what lies under it: every pixel's farthest stretch is opaque, so nothing under it is read.
    void Compose(int y, int left, int right) {
        covered.clear();
        shown.resize(layers.size());
        for (std::size_t i = layers.size(); i-- > 0;) {
            shown[i].clear();
            const ComposedLayer& layer = layers[i];
            const DrawList::Scissor reach = Intersection(layer.Shown(), {left, y, right, y + 1});
            if (IsEmpty(reach)) continue;
            if (i == 0) {
                AddUncovered(covered, reach.left, reach.right, true, shown[i]);
                break;
            }
            for (const KeptPixels::Run& run : layer.pixels->RunsOf(y - layer.y)) {
                const int from = std::max(reach.left, layer.x + run.from);
                const int to = std::min(reach.right, layer.x + run.to);
                if (from >= to) continue;
                AddUncovered(covered, from, to, run.opaque, shown[i]);
                if (run.opaque) Cover(covered, from, to);
            }
            if (covered.size() == 1 && covered.front().first <= left && covered.front().second >= right) {
                for (std::size_t j = 0; j < i; ++j) shown[j].clear();
                break;
            }
        }
        for (std::size_t i = 0; i < layers.size(); ++i) {
            for (const auto& [from, to, opaque] : shown[i]) Lay(i, y, from, to, opaque);
        }
    }

    void Lay(std::size_t i, int y, int from, int to, bool opaque) {
        const ComposedLayer& layer = layers[i];
        std::uint8_t* into = frame.Row(y) + static_cast<std::ptrdiff_t>(from) * 4;
        const std::uint8_t* pixels = layer.pixels->Row(y - layer.y) + static_cast<std::ptrdiff_t>(from - layer.x) * 4;
        composed += to - from;
        if (opaque) {
            std::memcpy(into, pixels, static_cast<std::size_t>(to - from) * 4);
        } else {
            BlendRow(into, pixels, to - from);
        }
    }
};

// What four pixels of a row hold: nothing, only opaque ones, or some of neither.
enum class Held { Clear, Opaque, Some };

// What a group of pixels holds, read as whole words: nothing, or only opaque pixels.
template <int Pixels>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline Held HeldInGroup(const std::uint8_t* pixels) {
    constexpr std::uint64_t kOpaque = 0xff000000ff000000;
    std::uint64_t words[Pixels / 2];
    std::memcpy(words, pixels, sizeof words);
    std::uint64_t any = 0, all = kOpaque;
    for (const std::uint64_t word : words) {
        any |= word;
        all &= word;
    }
    return any == 0 ? Held::Clear : (all & kOpaque) == kOpaque ? Held::Opaque : Held::Some;
}

// Of the pixels from `x` to before `to`, at most four.
[[clang::no_sanitize("address", "undefined")]] Held HeldIn(const std::uint8_t* row, int x, int to) {
    if (to - x == 4) return HeldInGroup<4>(row + static_cast<std::ptrdiff_t>(x) * 4);
    bool clear = true, opaque = true;
    for (; x < to; ++x) {
        std::uint32_t value;
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
        clear = clear && value == 0;
        opaque = opaque && value >> 24 == 0xff;
    }
    return clear ? Held::Clear : opaque ? Held::Opaque : Held::Some;
}

// Shorter stretches than these are not worth a run of their own: a clear one between two that hold something is
// blended with them, where four clear pixels cost a read, and an opaque one too, where four cost a copy.
constexpr int kShortestClear = 32;
constexpr int kShortestOpaque = 32;

// Stretches of a row, four pixels at a time, each of what they hold.
struct Stretch {
    int from = 0, to = 0;
    Held held = Held::Clear;
};

// The runs of one row, added to `runs`: its stretches of what four pixels hold, the short ones taken into those that
// hold something beside them.
void MeasureRow(const std::uint8_t* row, int width, std::vector<Stretch>& stretches,
                std::vector<KeptPixels::Run>& runs) {
    stretches.clear();
    const auto add = [&](int from, int to, Held held) {
        if (!stretches.empty() && stretches.back().held == held) {
            stretches.back().to = to;
        } else {
            stretches.push_back({from, to, held});
        }
    };
    // Sixteen pixels all clear or all opaque, as most of a layer's are, are taken at once, as their groups of four
    // would be one by one.
    constexpr int kBlock = 16;
    int x = 0;
    for (; width - x >= kBlock; x += kBlock) {
        const Held held = HeldInGroup<kBlock>(row + static_cast<std::ptrdiff_t>(x) * 4);
        if (held != Held::Some) {
            add(x, x + kBlock, held);
            continue;
        }
        for (int group = x; group < x + kBlock; group += 4) add(group, group + 4, HeldIn(row, group, group + 4));
    }
    for (; x < width; x += 4) add(x, std::min(x + 4, width), HeldIn(row, x, std::min(x + 4, width)));
    const std::size_t first = runs.size();
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        const auto& [from, to, held] = stretches[i];
        const bool between = i > 0 && i + 1 < stretches.size();
        if (held == Held::Clear && (!between || to - from >= kShortestClear)) continue;
        const bool opaque = held == Held::Opaque && to - from >= kShortestOpaque;
        if (!opaque && runs.size() > first && !runs.back().opaque && runs.back().to == from) {
            runs.back().to = to;
        } else {
            runs.push_back({from, to, opaque});
        }
    }
}

}  // namespace

Scissor ComposedLayer::Shown() const { return Intersection(clip, {x, y, x + pixels->width, y + pixels->height}); }

namespace {

// Groups of `Pixels` clear pixels change nothing, and groups of opaque ones replace those under them, as most of a
// layer's do; the pixels that do not make a group are blended four at a time, then one by one. Each pixel comes out as
// it would alone, whatever the group's size. Sanitized, this loop would take most of a second for a frame.
template <int Pixels>
[[clang::no_sanitize("address", "undefined"), gnu::always_inline]] inline void BlendGroups(std::uint8_t* under,
                                                                                           const std::uint8_t* over,
                                                                                           int count) {
    using Bytes = std::uint8_t __attribute__((vector_size(Pixels * 4)));
    int i = 0;
    for (; count - i >= Pixels; i += Pixels) {
        const Held held = HeldInGroup<Pixels>(over + i * 4);
        if (held == Held::Clear) continue;
        if (held == Held::Opaque) {
            std::memcpy(under + i * 4, over + i * 4, Pixels * 4);
            continue;
        }
        Bytes top, bottom;
        std::memcpy(&top, over + i * 4, sizeof top);
        std::memcpy(&bottom, under + i * 4, sizeof bottom);
        BlendPixels(top, bottom);
        std::memcpy(under + i * 4, &bottom, sizeof bottom);
    }
    if constexpr (Pixels > 4) {
        BlendGroups<4>(under + i * 4, over + i * 4, count - i);
    } else {
        BlendEach(under + i * 4, over + i * 4, count - i);
    }
}

#if defined(__x86_64__)
// Eight at a time, in the wider registers of processors that have them.
[[clang::no_sanitize("address", "undefined"), gnu::target("avx2")]] void BlendRowWide(std::uint8_t* under,
                                                                                      const std::uint8_t* over,
                                                                                      int count) {
    BlendGroups<8>(under, over, count);
}
#endif

}  // namespace

void BlendRow(std::uint8_t* under, const std::uint8_t* over, int count) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return BlendRowWide(under, over, count);
#endif
    BlendGroups<4>(under, over, count);
}

namespace {

// The runs of some rows, in their order: the i-th row's run from ends[i - 1], or 0, to before ends[i].
struct MeasuredRows {
    std::vector<KeptPixels::Run> runs;
    std::vector<int> ends;
};

// Of the rows listed, in bands on the workers' threads: each band's rows in order.
std::vector<MeasuredRows> MeasureRows(const KeptPixels& pixels, std::span<const int> rows) {
    const int count = static_cast<int>(rows.size());
    const auto bytes = static_cast<std::size_t>(count) * pixels.width * 4;
    const int parts = std::min(PartsToSplit(bytes / 4), std::max(count, 1));
    std::vector<MeasuredRows> measured(static_cast<std::size_t>(parts));
    WorkerPool::Shared().Split(
        parts,
        [&](int part) {
            std::vector<Stretch> stretches;
            MeasuredRows& band = measured[part];
            for (int i = count * part / parts; i < count * (part + 1) / parts; ++i) {
                MeasureRow(pixels.Row(rows[i]), pixels.width, stretches, band.runs);
                band.ends.push_back(static_cast<int>(band.runs.size()));
            }
        },
        static_cast<double>(bytes));
    return measured;
}

// Each row's runs: those measured for the rows listed, in order, the others' as they were.
void TakeRuns(KeptPixels& pixels, std::span<const int> rows, const std::vector<MeasuredRows>& measured) {
    std::vector<KeptPixels::Run> runs;
    std::vector<int> starts(1, 0);
    std::size_t next = 0;
    const auto keep = [&](int to) {
        for (int y = static_cast<int>(starts.size()) - 1; y < to; ++y) {
            const std::span<const KeptPixels::Run> kept = pixels.RunsOf(y);
            runs.insert(runs.end(), kept.begin(), kept.end());
            starts.push_back(static_cast<int>(runs.size()));
        }
    };
    for (const MeasuredRows& band : measured) {
        int from = 0;
        for (const int end : band.ends) {
            keep(rows[next++]);
            runs.insert(runs.end(), band.runs.begin() + from, band.runs.begin() + end);
            starts.push_back(static_cast<int>(runs.size()));
            from = end;
        }
    }
    keep(pixels.height);
    pixels.runs = std::move(runs);
    pixels.runStarts = std::move(starts);
}

}  // namespace

void MeasureRuns(KeptPixels& pixels) {
    std::vector<int> rows(static_cast<std::size_t>(std::max(pixels.height, 0)));
    for (int y = 0; y < pixels.height; ++y) rows[y] = y;
    const std::vector<MeasuredRows> measured = MeasureRows(pixels, rows);
    pixels.runs.clear();
    pixels.runStarts.assign(1, 0);
    for (const MeasuredRows& band : measured) {
        const int before = static_cast<int>(pixels.runs.size());
        pixels.runs.insert(pixels.runs.end(), band.runs.begin(), band.runs.end());
        for (const int end : band.ends) pixels.runStarts.push_back(before + end);
    }
    pixels.runStarts.resize(static_cast<std::size_t>(pixels.height) + 1, static_cast<int>(pixels.runs.size()));
}

void MeasureRuns(KeptPixels& pixels, std::span<const Scissor> regions) {
    if (pixels.runStarts.size() != static_cast<std::size_t>(pixels.height) + 1) return MeasureRuns(pixels);
    std::vector<bool> changed(static_cast<std::size_t>(pixels.height));
    for (const Scissor& region : regions) {
        if (region.left >= region.right) continue;
        for (int y = std::max(region.bottom, 0); y < std::min(region.top, pixels.height); ++y) changed[y] = true;
    }
    std::vector<int> rows;
    for (int y = 0; y < pixels.height; ++y) {
        if (changed[y]) rows.push_back(y);
    }
    if (!rows.empty()) TakeRuns(pixels, rows, MeasureRows(pixels, rows));
}

double ComposeLayers(std::span<const ComposedLayer> layers, std::span<const Scissor> regions, ComposedFrame& frame) {
    const Scissor bounds = BoundsOf(regions);
    const int rows = bounds.top - bounds.bottom;
    if (rows <= 0) return 0;
    const int parts = std::min(PartsToSplit(static_cast<std::size_t>(Area(bounds) * layers.size())), rows);
    std::vector<double> composed(static_cast<std::size_t>(parts));
    WorkerPool::Shared().Split(
        parts,
        [&](int part) {
            Band band{layers, frame, {}, {}};
            const int bottom = bounds.bottom + rows * part / parts, top = bounds.bottom + rows * (part + 1) / parts;
            for (const Scissor& region : regions) {
                for (int y = std::max(region.bottom, bottom); y < std::min(region.top, top); ++y)
                    band.Compose(y, region.left, region.right);
            }
            composed[part] = band.composed;
        },
        static_cast<double>(Area(bounds)));
    double sum = 0;
    for (const double part : composed) sum += part;
    return sum;
}

}  // namespace qv
