#include "engine/render/still_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "engine/render/rectangles.h"

namespace qv {
namespace {

using Run = DrawList::Run;
using Scissor = DrawList::Scissor;
using Stencil = DrawList::Stencil;

// What one cell of the overlap grid spans, in pixels.
constexpr int kCell = 32;

// Room around a moving triangle, in pixels, where what follows it goes over it anyway, and where what it follows moves
// with it if it would otherwise go over.
constexpr int kRoomToMove = 64;

Scissor Grown(const Scissor& pixels, int by) {
    return {pixels.left - by, pixels.bottom - by, pixels.right + by, pixels.top + by};
}

// The pixels of the target that lie near `pixels`; none where it is empty.
Scissor RoomRound(const Scissor& pixels, int width, int height) {
    const Scissor room = Intersection(Grown(pixels, kRoomToMove), {0, 0, width, height});
    return IsEmpty(pixels) || IsEmpty(room) ? Scissor{0, 0, 0, 0} : room;
}

bool Paints(const Run& run) { return run.stencil == Stencil::Test; }

// Past the last of the bands that is `band`, and the first: 0 and the count where none is.
std::size_t LastIn(std::span<const std::uint8_t> bands, std::uint8_t band) {
    const auto last = std::ranges::find(bands.rbegin(), bands.rend(), band);
    return static_cast<std::size_t>(bands.rend() - last);
}
std::size_t FirstIn(std::span<const std::uint8_t> bands, std::uint8_t band) {
    return static_cast<std::size_t>(std::ranges::find(bands, band) - bands.begin());
}

}  // namespace

Scissor TrianglePixels(const DrawList& list, const Run& run, std::uint32_t first) {
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
    for (std::uint32_t corner = 0; corner < 3; ++corner) {
        const DrawList::PackedVertex& vertex = list.Vertices()[list.Indices()[run.firstIndex + first + corner]];
        if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y)) return run.scissor;
        left = std::min(left, vertex.x);
        right = std::max(right, vertex.x);
        bottom = std::min(bottom, vertex.y);
        top = std::max(top, vertex.y);
    }
    return {std::max(PixelBelow(left) - 1, run.scissor.left), std::max(PixelBelow(bottom) - 1, run.scissor.bottom),
            std::min(PixelBelow(right) + 2, run.scissor.right), std::min(PixelBelow(top) + 2, run.scissor.top)};
}

// Which parts of the target some triangles may have painted, on a grid of cells, each knowing the rectangle round
// what was marked within it: a shape that only meets a cell beside what was marked, as one half of a wide shape clipped
// in two beside the other, does not overlap it. The room round what moves is marked by whole cells, so that it gives
// the mover as much room to drift in as it ever had.
class StillPicture::Cells {
public:
    Cells(int width, int height)
        : _columns(std::max((width + kCell - 1) / kCell, 1)),
          _rows(std::max((height + kCell - 1) / kCell, 1)),
          _state(static_cast<std::size_t>(_columns) * _rows, kNone),
          _marked(_state.size()) {}

    // A cell that the walk passes off its edge lies in the pixels whole; the rows between the first and the last are
    // filled so, a run of cells at a time.
    void Mark(const Scissor& pixels) {
        // Marking the same pixels again changes nothing, as the second triangle of a quad does.
        if (pixels == std::exchange(_lastMarked, pixels)) return;
        Reach(pixels);
        const auto part = [&](std::size_t at, int column, int row) {
            if (_state[at] == kWhole) return;
            const Scissor within = Intersection(pixels, CellPixels(column, row));
            _marked[at] = _state[at] == kNone ? within : Union(_marked[at], within);
            _state[at] = kPart;
        };
        const std::optional<Span> span = SpanOf(pixels);
        if (!span) return;
        for (int row = span->bottom; row <= span->top; ++row) {
            const std::size_t first = static_cast<std::size_t>(row) * _columns;
            part(first + span->left, span->left, row);
            if (row == span->bottom || row == span->top) {
                for (int column = span->left + 1; column < span->right; ++column) part(first + column, column, row);
            } else if (span->right > span->left + 1) {
                std::fill(_state.data() + first + span->left + 1, _state.data() + first + span->right, kWhole);
            }
            if (span->right > span->left) part(first + span->right, span->right, row);
        }
    }
    // The reach takes in the cells whole, since a shape that only meets one of them beyond the pixels overlaps it.
    void MarkWholeCells(const Scissor& pixels) {
        if (pixels == std::exchange(_lastWhole, pixels)) return;
        const std::optional<Span> span = SpanOf(pixels);
        if (!span) return;
        Reach(Union(CellPixels(span->left, span->bottom), CellPixels(span->right, span->top)));
        for (int row = span->bottom; row <= span->top; ++row) {
            const std::size_t first = static_cast<std::size_t>(row) * _columns;
            std::fill(_state.data() + first + span->left, _state.data() + first + span->right + 1, kWhole);
        }
    }
    // Only the cells within the rectangle round what was marked can hold any of it. A cell that the walk so cut passes
    // off its edge lies within the pixels whole, and is weighed the same either way.
    bool Overlaps(const Scissor& pixels) const {
        if (pixels == _clearOf) return false;
        const bool overlaps = Walk(
            Intersection(pixels, _reach),
            [&](std::size_t at, const Scissor&) {
                return _state[at] == kWhole || (_state[at] == kPart && Overlap(_marked[at], pixels));
            },
            [&](std::size_t at) { return _state[at] != kNone; });
        if (!overlaps) _clearOf = pixels;
        return overlaps;
    }
    // The marked cells, each row's neighbours joined, within `width` and `height`.
    std::vector<Scissor> Rectangles(int width, int height) const {
        std::vector<Scissor> rectangles;
        for (int row = 0; row < _rows; ++row) {
            for (int column = 0; column < _columns; ++column) {
                const auto at = [&](int c) { return _state[static_cast<std::size_t>(row) * _columns + c] != kNone; };
                if (!at(column)) continue;
                const int first = column;
                while (column + 1 < _columns && at(column + 1)) ++column;
                rectangles.push_back({first * kCell, row * kCell, std::min((column + 1) * kCell, width),
                                      std::min((row + 1) * kCell, height)});
            }
        }
        return rectangles;
    }

private:
    // What a cell holds of what was marked: nothing, the rectangle kept for it, or all of it.
    enum State : std::uint8_t { kNone, kPart, kWhole };

    // Also forgets the pixels last found clear, which a mark may reach.
    void Reach(const Scissor& pixels) {
        if (!IsEmpty(pixels)) _reach = IsEmpty(_reach) ? pixels : Union(_reach, pixels);
        _clearOf = kNothing;
    }

    // The cells that some pixels touch, by their columns and rows, inclusive.
    struct Span {
        int left, bottom, right, top;
    };
    // None when the pixels lie off the grid.
    std::optional<Span> SpanOf(const Scissor& pixels) const {
        const int width = _columns * kCell, height = _rows * kCell;
        if (pixels.right <= std::max(pixels.left, 0) || pixels.top <= std::max(pixels.bottom, 0)) return std::nullopt;
        if (pixels.left >= width || pixels.bottom >= height) return std::nullopt;
        return Span{std::max(pixels.left, 0) / kCell, std::max(pixels.bottom, 0) / kCell,
                    (std::min(pixels.right, width) - 1) / kCell, (std::min(pixels.top, height) - 1) / kCell};
    }
    static Scissor CellPixels(int column, int row) {
        return {column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell};
    }

    // True as soon as `edge` or `inner` is, for one of the cells that the pixels touch: `edge`, given the cell's
    // pixels, where it lies on the edge of those touched, and `inner` elsewhere; none when they lie off the grid.
    template <class Edge, class Inner>
    bool Walk(const Scissor& pixels, Edge&& edge, Inner&& inner) const {
        const std::optional<Span> span = SpanOf(pixels);
        if (!span) return false;
        const auto [left, bottom, right, top] = *span;
        for (int row = bottom; row <= top; ++row) {
            const std::size_t first = static_cast<std::size_t>(row) * _columns;
            if (edge(first + left, CellPixels(left, row))) return true;
            const bool edgeRow = row == bottom || row == top;
            for (int column = left + 1; column < right; ++column) {
                if (edgeRow ? edge(first + column, CellPixels(column, row)) : inner(first + column)) return true;
            }
            if (right > left && edge(first + right, CellPixels(right, row))) return true;
        }
        return false;
    }

    int _columns;
    int _rows;
    std::vector<State> _state;
    std::vector<Scissor> _marked;  // where a cell's state is kPart
    static constexpr Scissor kNothing{0, 0, 0, 0};
    Scissor _reach = kNothing;  // round all that was marked
    // The pixels of the last mark of each kind, and those last found to overlap nothing since the last mark: the two
    // triangles of a quad lie round the same pixels, and are marked or weighed one after the other.
    Scissor _lastMarked = kNothing;
    Scissor _lastWhole = kNothing;
    mutable Scissor _clearOf = kNothing;
};

void TrianglesPixels(const DrawList& list, std::span<const std::int32_t> pairs, std::span<const Scissor> last,
                     std::vector<Scissor>& out) {
    out.clear();
    for (const Run& run : list.Runs()) {
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            const std::size_t shape = out.size();
            const std::int32_t pair = shape < pairs.size() ? pairs[shape] : -1;
            out.push_back(pair >= 0 && static_cast<std::size_t>(pair) < last.size()
                              ? last[static_cast<std::size_t>(pair)]
                              : TrianglePixels(list, run, i));
        }
    }
}

StillPicture::Use StillPicture::Follow(const DrawList& list, std::span<const std::int32_t> pairs, int width, int height,
                                       bool whole, std::span<const Scissor> pixels) {
    _settledAfter = whole && _sinceScreen < kSettledFrames ? kNewScreenSettledFrames : kSettledFrames;
    _sinceScreen = std::min(_sinceScreen + 1, kSettledFrames);
    Measure(list, pixels);
    const std::size_t count = _shapes.size();
    Age(pairs.size() == count ? pairs : std::span<const std::int32_t>(), count);
    ++_sinceRepaint;

    const bool kept = _keptCount > 0 && StillKept(width, height);
    // Kept pictures are not painted anew within a while of the last time, so what has settled since need not be known.
    const bool settling = !kept || _sinceRepaint >= kSettledFrames;
    const double settledArea = settling ? Settle(width, height) : 0;
    bool more = false;
    for (std::size_t i = 0; i < count && settling && !more; ++i)
        more = _settled[i] != kMoving && _newBands[i] == kMoving;

    Use use = Use::None;
    if (kept && !more) {
        use = Use::Kept;
    } else if (settledArea >= static_cast<double>(width) * height) {
        // Pictures of less than one layer of the target would save less than copying them costs.
        use = Use::Repaint;
        _newBands = _settled;
        _sinceRepaint = 0;
    } else {
        std::ranges::fill(_newBands, kMoving);
    }
    _ages.swap(_newAges);
    _bands.swap(_newBands);
    _keptCount = static_cast<std::size_t>(std::ranges::count_if(_bands, [](std::uint8_t band) { return band; }));
    if (use != Use::None) {
        Split(list, use, width, height);
    } else {
        // Nothing is kept: the last split's lists would hold the pictures that they draw, as a pan's layers', long
        // after the frames that drew them.
        _under.Clear();
        _over.Clear();
        _moving.Clear();
    }
    return use;
}

// Once a frame: each of the sorts below weighs every triangle's pixels more than once.
void StillPicture::Measure(const DrawList& list, std::span<const Scissor> pixels) {
    _shapes.clear();
    for (const Run& run : list.Runs()) {
        for (std::uint32_t i = 0; i + 3 <= run.indexCount; i += 3) {
            const std::size_t shape = _shapes.size();
            _shapes.push_back({&run, shape < pixels.size() ? pixels[shape] : TrianglePixels(list, run, i)});
        }
    }
}

// Each triangle is a frame older than its pair, and in its pair's band.
void StillPicture::Age(std::span<const std::int32_t> pairs, std::size_t count) {
    _newAges.assign(count, 0);
    _newBands.assign(count, kMoving);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto pair = static_cast<std::size_t>(pairs[i]);
        if (pairs[i] < 0 || pair >= _ages.size()) continue;
        _newAges[i] = std::min(_ages[pair] + 1, std::numeric_limits<std::uint32_t>::max() - 1);
        _newBands[i] = _bands[pair];
    }
}

// True while every triangle of the kept pictures is still drawn, and what the frame paints still lies over what the
// under picture shows and under what the over picture shows. A pass marks only what a later weighing reads: the first
// up to the last shape under what moves, the second down to the first shape over it.
bool StillPicture::StillKept(int width, int height) const {
    const auto kept = std::ranges::count_if(_newBands, [](std::uint8_t band) { return band; });
    if (static_cast<std::size_t>(kept) != _keptCount) return false;
    const std::size_t lastUnder = LastIn(_newBands, kUnder);
    Cells above(width, height);
    for (std::size_t i = 0; i < lastUnder; ++i) {
        if (!Paints(*_shapes[i].run)) continue;
        const Scissor& pixels = _shapes[i].pixels;
        if (_newBands[i] != kUnder) {
            above.Mark(pixels);
        } else if (above.Overlaps(pixels)) {
            return false;
        }
    }
    const std::size_t firstOver = FirstIn(_newBands, kOver);
    Cells moving(width, height);
    for (std::size_t i = _shapes.size(); i-- > firstOver;) {
        if (!Paints(*_shapes[i].run)) continue;
        const Scissor& pixels = _shapes[i].pixels;
        if (_newBands[i] == kMoving) {
            moving.Mark(pixels);
        } else if (_newBands[i] == kOver && moving.Overlaps(pixels)) {
            return false;
        }
    }
    return true;
}

// Sorts the triangles that have stood still into the two pictures, where they can go, and returns about how many
// pixels they paint. A mask's shapes join only when every mask has stood still, since they shape what they mask in the
// pictures too.
double StillPicture::Settle(int width, int height) {
    _masksStill = true;
    for (std::size_t i = 0; i < _shapes.size(); ++i) {
        if (!Paints(*_shapes[i].run) && _newAges[i] < _settledAfter) _masksStill = false;
    }
    // Under, unless something not under lies beneath it; over, unless something moving lies above it too, or near
    // enough to drift over it.
    _settled.assign(_shapes.size(), kMoving);
    // As in StillKept, what no later weighing reads is not marked: past the last shape that may settle, and below the
    // first that settled over what moves.
    const auto still = [&](std::size_t i) {
        return _newAges[i] >= _settledAfter && (_shapes[i].run->maskDepth == 0 || _masksStill);
    };
    std::size_t lastStill = 0;
    for (std::size_t i = 0; i < _shapes.size(); ++i) {
        if (Paints(*_shapes[i].run) && still(i)) lastStill = i + 1;
    }
    Cells above(width, height);
    Cells near(width, height);
    for (std::size_t i = 0; i < _shapes.size(); ++i) {
        const Run& run = *_shapes[i].run;
        if (!Paints(run)) {
            // Counted with the under picture, so that a change to any mask is a change to the pictures.
            _settled[i] = _masksStill ? kUnder : kMoving;
            continue;
        }
        const Scissor& pixels = _shapes[i].pixels;
        _settled[i] = !still(i) ? kMoving : above.Overlaps(pixels) || near.Overlaps(pixels) ? kOver : kUnder;
        if (i + 1 >= lastStill) continue;
        if (_settled[i] != kUnder) above.Mark(pixels);
        // What moves is given room to drift in under what follows, before the pictures must be painted again.
        if (_settled[i] == kMoving) near.MarkWholeCells(Grown(pixels, kRoomToMove));
    }
    const std::size_t firstOver = FirstIn(_settled, kOver);
    Cells moving(width, height);
    double area = 0;
    for (std::size_t i = _shapes.size(); i-- > 0;) {
        if (!Paints(*_shapes[i].run)) continue;
        const Scissor& pixels = _shapes[i].pixels;
        if (_settled[i] == kOver && moving.Overlaps(pixels)) _settled[i] = kMoving;
        if (_settled[i] == kMoving && i <= firstOver) continue;
        if (_settled[i] == kMoving) {
            moving.MarkWholeCells(Grown(pixels, kRoomToMove));
        } else if (pixels.right > pixels.left && pixels.top > pixels.bottom) {
            area += 0.5 * (pixels.right - pixels.left) * static_cast<double>(pixels.top - pixels.bottom);
        }
    }
    return area;
}

// A part takes the masks' shapes only when it has some of what they cut, so that a target needs no stencil for them.
void StillPicture::Split(const DrawList& list, Use use, int width, int height) {
    const std::size_t count = _shapes.size();
    const auto assign = [&](DrawList& part, auto&& keeps) {
        _keep.assign(count, 0);
        bool masked = false;
        for (std::size_t i = 0; i < count; ++i) {
            const Run& run = *_shapes[i].run;
            if (!Paints(run) || !keeps(false, static_cast<Band>(_bands[i]))) continue;
            _keep[i] = 1;
            masked = masked || run.maskDepth > 0;
        }
        for (std::size_t i = 0; i < count && masked; ++i) {
            if (!Paints(*_shapes[i].run)) _keep[i] = keeps(true, static_cast<Band>(_bands[i])) ? 1 : 0;
        }
        part.AssignTriangles(list, _keep);
    };
    // A still mask's shapes count with the under picture, and are drawn into every part.
    assign(_moving, [](bool mask, Band band) { return mask || band == kMoving; });
    _movingStill.clear();
    Scissor reach{0, 0, 0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        if (!_keep[i]) continue;
        _movingStill.push_back(_ages[i] >= _settledAfter ? 1 : 0);
        const Scissor& pixels = _shapes[i].pixels;
        if (!Paints(*_shapes[i].run) || _ages[i] >= _settledAfter || IsEmpty(pixels)) continue;
        reach = IsEmpty(reach) ? pixels : Union(reach, pixels);
    }
    _movingReach = RoomRound(reach, width, height);
    if (use != Use::Repaint) return;
    assign(_under, [](bool, Band band) { return band == kUnder; });
    Cells over(width, height);
    for (std::size_t i = 0; i < count; ++i) {
        if (_bands[i] == kOver) over.Mark(_shapes[i].pixels);
    }
    _overReach = over.Rectangles(width, height);
    if (_overReach.empty()) {
        _over.Clear();
    } else {
        assign(_over, [](bool mask, Band band) { return band == kOver || (mask && band == kUnder); });
    }
}

}  // namespace qv
