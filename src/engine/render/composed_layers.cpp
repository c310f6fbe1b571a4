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

// What of `from` to `to` the stretches leave, added to `left`.
void AddUncovered(const Stretches& covered, int from, int to, Stretches& left) {
    for (const auto& [coverFrom, coverTo] : covered) {
        if (coverTo <= from) continue;
        if (coverFrom >= to) break;
        if (coverFrom > from) left.emplace_back(from, coverFrom);
        from = std::max(from, coverTo);
    }
    if (from < to) left.emplace_back(from, to);
}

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

// The work of one band: the layers' rows, kept from one row to the next.
struct Band {
    std::span<const ComposedLayer> layers;
    ComposedFrame& frame;
    Stretches covered;
    std::vector<Stretches> shown;  // of each layer, in the row
    double composed = 0;

    // Nearest first, each layer's stretches that no nearer one hides where it is opaque, and then from the farthest
    // each one laid over what lies under it: every pixel's farthest stretch is opaque, so nothing under it is read.
    void Compose(int y, int left, int right) {
        covered.clear();
        shown.resize(layers.size());
        for (std::size_t i = layers.size(); i-- > 0;) {
            shown[i].clear();
            const ComposedLayer& layer = layers[i];
            const DrawList::Scissor reach = Intersection(layer.Shown(), {left, y, right, y + 1});
            if (IsEmpty(reach)) continue;
            const KeptPixels::Span& span = layer.pixels->rows[y - layer.y];
            const int opaqueFrom = i == 0 ? reach.left : std::max(reach.left, layer.x + span.opaqueFrom);
            const int opaqueTo = i == 0 ? reach.right : std::min(reach.right, layer.x + span.opaqueTo);
            const int paintedFrom = i == 0 ? reach.left : std::max(reach.left, layer.x + span.paintedFrom);
            const int paintedTo = i == 0 ? reach.right : std::min(reach.right, layer.x + span.paintedTo);
            AddUncovered(covered, paintedFrom, paintedTo, shown[i]);
            Cover(covered, opaqueFrom, opaqueTo);
            if (covered.size() == 1 && covered.front().first <= left && covered.front().second >= right) {
                for (std::size_t j = 0; j < i; ++j) shown[j].clear();
                break;
            }
        }
        for (std::size_t i = 0; i < layers.size(); ++i) {
            for (const auto& [from, to] : shown[i]) Lay(i, y, from, to);
        }
    }

    void Lay(std::size_t i, int y, int from, int to) {
        const ComposedLayer& layer = layers[i];
        std::uint8_t* into = frame.Row(y) + static_cast<std::ptrdiff_t>(from) * 4;
        const std::uint8_t* pixels = layer.pixels->Row(y - layer.y) + static_cast<std::ptrdiff_t>(from - layer.x) * 4;
        composed += to - from;
        if (i == 0) {
            std::memcpy(into, pixels, static_cast<std::size_t>(to - from) * 4);
        } else {
            BlendRow(into, pixels, to - from);
        }
    }
};

// The span of one row, four pixels at a time where they are all clear or all opaque.
[[clang::no_sanitize("address", "undefined")]] KeptPixels::Span MeasureRow(const std::uint8_t* row, int width) {
    KeptPixels::Span span{width, 0, 0, 0};
    int runFrom = 0;
    const auto pixel = [row](int x) {
        std::uint32_t value;
        std::memcpy(&value, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof value);
        return value;
    };
    const auto ended = [&](int x) {
        if (x - runFrom > span.opaqueTo - span.opaqueFrom)
            std::tie(span.opaqueFrom, span.opaqueTo) = std::pair(runFrom, x);
    };
    for (int x = 0; x < width;) {
        if (x + 4 <= width) {
            std::uint64_t halves[2];
            std::memcpy(halves, row + static_cast<std::ptrdiff_t>(x) * 4, sizeof halves);
            constexpr std::uint64_t kOpaque = 0xff000000ff000000;
            const bool opaque = (halves[0] & halves[1] & kOpaque) == kOpaque;
            if ((halves[0] | halves[1]) == 0 || opaque) {
                if (opaque) {
                    span.paintedFrom = std::min(span.paintedFrom, x);
                    span.paintedTo = x + 4;
                } else {
                    ended(x);
                    runFrom = x + 4;
                }
                x += 4;
                continue;
            }
        }
        const std::uint32_t value = pixel(x);
        if (value != 0) {
            span.paintedFrom = std::min(span.paintedFrom, x);
            span.paintedTo = x + 1;
        }
        if (value >> 24 != 0xff) {
            ended(x);
            runFrom = x + 1;
        }
        ++x;
    }
    ended(width);
    if (span.paintedTo == 0) span.paintedFrom = 0;
    return span;
}

}  // namespace

Scissor ComposedLayer::Shown() const { return Intersection(clip, {x, y, x + pixels->width, y + pixels->height}); }

// Four clear pixels change nothing, and four opaque ones replace those under them, as most of a layer's do. Sanitized,
// this loop would take most of a second for a frame.
[[clang::no_sanitize("address", "undefined")]] void BlendRow(std::uint8_t* under, const std::uint8_t* over, int count) {
    constexpr std::uint64_t kOpaque = 0xff000000ff000000;
    int i = 0;
    for (; count - i >= 4; i += 4) {
        std::uint64_t halves[2];
        std::memcpy(halves, over + i * 4, sizeof halves);
        if ((halves[0] | halves[1]) == 0) continue;
        if ((halves[0] & halves[1] & kOpaque) == kOpaque) {
            std::memcpy(under + i * 4, halves, sizeof halves);
            continue;
        }
        BlendFour(under + i * 4, over + i * 4);
    }
    BlendEach(under + i * 4, over + i * 4, count - i);
}

void MeasureSpans(KeptPixels& pixels) {
    pixels.rows.resize(static_cast<std::size_t>(pixels.height));
    const int parts = std::min(PartsToSplit(pixels.bytes.size() / 4), std::max(pixels.height, 1));
    WorkerPool::Shared().Split(
        parts,
        [&](int part) {
            for (int y = pixels.height * part / parts; y < pixels.height * (part + 1) / parts; ++y)
                pixels.rows[y] = MeasureRow(pixels.Row(y), pixels.width);
        },
        static_cast<double>(pixels.bytes.size()));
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
