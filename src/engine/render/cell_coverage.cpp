#include "engine/render/cell_coverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/async/worker_pool.h"
#include "engine/render/rectangles.h"
#include "engine/render/sprite_page.h"

namespace qv {
namespace {

using Texels = CellCoverage::Texels;

// Texels a side. A smaller cell finds more of a layer's clear sky round its hills, and costs more rectangles to cut.
constexpr int kCell = 16;
// Of each kind: each costs every shape drawn over the picture or under it a cut.
constexpr std::size_t kMostRectangles = 12;
constexpr int kSmallestCells = 4;
// An opaque rectangle cuts the large shapes under it, as a menu's backdrop under its logo, into pieces whose new
// diagonals a software rasteriser samples a little apart from the whole shape's: on a picture of fine detail, a pixel
// there may come out tens of levels off. One a cell across hides too little to pay for that.
constexpr int kNarrowestOpaqueCells = 2;

struct CellKinds {
    std::vector<std::uint8_t> clear;
    std::vector<std::uint8_t> opaque;
};

void MeasureCellRow(const Bitmap& picture, int cellRow, int columns, CellKinds& kinds) {
    const int bottom = cellRow * kCell, top = std::min(bottom + kCell, picture.height);
    for (int column = 0; column < columns; ++column) {
        const int left = column * kCell, right = std::min(left + kCell, picture.width);
        bool painted = false, opaque = true;
        for (int y = bottom; y < top; ++y) {
            const SpanCoverage span =
                MeasureSpan(picture.bytes.data() + (std::ptrdiff_t{y} * picture.width + left) * 4, right - left);
            painted = painted || span.painted;
            opaque = opaque && span.opaque;
        }
        const std::size_t cell = static_cast<std::size_t>(cellRow) * columns + column;
        kinds.clear[cell] = painted ? 0 : 1;
        kinds.opaque[cell] = opaque ? 1 : 0;
    }
}

// The first found of the largest rectangles of marked cells at least `narrowest` a side whose last row is `row`, by
// the heights of the marked columns standing on it (one more column, of none, ends the last). Each rectangle that this
// weighs reaches as far as its height allows, so the largest of those at least so wide holds any other that is.
struct Found {
    int area = 0;
    Texels cells{};
};
Found LargestEndingAt(std::span<const int> heights, int row, int narrowest, std::vector<std::pair<int, int>>& rising) {
    Found best;
    rising.clear();  // where each height began, and the height
    for (int column = 0; column < static_cast<int>(heights.size()); ++column) {
        int start = column;
        while (!rising.empty() && rising.back().second >= heights[column]) {
            const auto [from, height] = rising.back();
            rising.pop_back();
            const int width = column - from;
            if (const int area = height * width; area > best.area && std::min(width, height) >= narrowest)
                best = {area, {from, row + 1 - height, column, row + 1}};
            start = from;
        }
        rising.emplace_back(start, heights[column]);
    }
    return best;
}

// The heights of the marked columns standing on each row, and the largest rectangle ending at each. Unmarking a
// rectangle changes the rows from its first on, and past its last only as far as a column's run went through it.
class LargestByRows {
public:
    LargestByRows(std::vector<std::uint8_t> marked, int columns, int narrowest)
        : _marked(std::move(marked)),
          _columns(columns),
          _rows(static_cast<int>(_marked.size()) / columns),
          _narrowest(narrowest),
          _heights(static_cast<std::size_t>(_rows) * (columns + 1)),
          _best(static_cast<std::size_t>(_rows)) {
        Measure(0, _rows);
    }

    // The first row's of the largest, as one walk over all the rows in order finds it.
    Found Largest() const {
        Found best;
        for (const Found& row : _best) {
            if (row.area > best.area) best = row;
        }
        return best;
    }

    void Unmark(const Texels& cells) {
        for (int row = cells.bottom; row < cells.top; ++row) {
            std::fill_n(&_marked[static_cast<std::size_t>(row) * _columns + cells.left], cells.right - cells.left, 0);
        }
        Measure(cells.bottom, cells.top);
    }

private:
    // From `first`, and past `changed` while a row's heights come out otherwise than before.
    void Measure(int first, int changed) {
        std::vector<int> before(static_cast<std::size_t>(_columns) + 1);
        for (int row = first; row < _rows; ++row) {
            const std::span heights(&_heights[static_cast<std::size_t>(row) * (_columns + 1)], _columns + 1);
            if (row >= changed) std::ranges::copy(heights, before.begin());
            for (int column = 0; column < _columns; ++column) {
                const int under = row > 0 ? _heights[static_cast<std::size_t>(row - 1) * (_columns + 1) + column] : 0;
                heights[column] = _marked[static_cast<std::size_t>(row) * _columns + column] != 0 ? under + 1 : 0;
            }
            if (row >= changed && std::ranges::equal(heights, before)) return;
            _best[row] = LargestEndingAt(heights, row, _narrowest, _rising);
        }
    }

    std::vector<std::uint8_t> _marked;
    int _columns, _rows, _narrowest;
    std::vector<int> _heights;  // a row after another, one column more than the grid, of none
    std::vector<Found> _best;
    std::vector<std::pair<int, int>> _rising;
};

std::vector<Texels> InTexels(std::vector<Texels> cells, int width, int height) {
    for (Texels& rect : cells) {
        rect = {rect.left * kCell, rect.bottom * kCell, std::min(rect.right * kCell, width),
                std::min(rect.top * kCell, height)};
    }
    return cells;
}

// Whether a corner lies far past any target, or is not a number. Cut along rows of cells, such a shape would lose the
// precision that tells which cells it reaches, so it is taken to reach them all.
bool ReachesFar(std::span<const DrawList::PackedVertex, 3> triangle) {
    constexpr float kFar = 1 << 20;
    return !std::ranges::all_of(triangle, [](const DrawList::PackedVertex& corner) {
        return std::abs(corner.x) <= kFar && std::abs(corner.y) <= kFar;
    });
}

// A corner's place in the target.
struct Place {
    float x, y;
};

// Writes to `out`, which has room for one corner more than `in`, the part of the polygon on the side of the row `line`
// where a corner's y less the line, times `sign`, is not negative, and returns its corners' count: as `CutAlong` cuts
// it, each new corner's x worked out from the lower end of its side in the very same way, but of the places alone.
std::size_t CutAlongRow(std::span<const Place> in, Place* out, float line, float sign) {
    const auto inside = [&](const Place& p) { return (p.y - line) * sign >= 0; };
    std::size_t kept = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Place& a = in[i];
        const Place& b = in[(i + 1) % in.size()];
        if (inside(a)) out[kept++] = a;
        if (inside(a) != inside(b)) {
            const bool rising = a.y < b.y;
            const Place& low = rising ? a : b;
            const Place& high = rising ? b : a;
            const float t = (line - low.y) / (high.y - low.y);
            out[kept++] = {low.x + (high.x - low.x) * t, line};
        }
    }
    return kept;
}

// Marks the cells that a triangle reaches, row of cells by row, with a pixel to spare on either side.
void MarkReached(std::span<const DrawList::PackedVertex, 3> triangle, int columns, int rows,
                 std::vector<std::uint8_t>& reached) {
    if (ReachesFar(triangle)) {
        std::ranges::fill(reached, std::uint8_t{1});
        return;
    }
    const std::array<Place, 3> corners{Place{triangle[0].x, triangle[0].y}, Place{triangle[1].x, triangle[1].y},
                                       Place{triangle[2].x, triangle[2].y}};
    const auto [low, high] = std::ranges::minmax({triangle[0].y, triangle[1].y, triangle[2].y});
    const int first = std::clamp(static_cast<int>(std::floor((low - 1) / kCell)), 0, rows - 1);
    const int last = std::clamp(static_cast<int>(std::floor((high + 1) / kCell)), 0, rows - 1);
    std::array<Place, 5> above{}, band{};
    for (int row = first; row <= last; ++row) {
        const auto bottom = static_cast<float>(row * kCell - 1), top = static_cast<float>((row + 1) * kCell + 1);
        const std::size_t kept = CutAlongRow(corners, above.data(), bottom, 1);
        const std::size_t inside = CutAlongRow(std::span(above).first(kept), band.data(), top, -1);
        if (inside < 3) continue;
        float left = band[0].x, right = band[0].x;
        for (std::size_t i = 1; i < inside; ++i) left = std::min(left, band[i].x), right = std::max(right, band[i].x);
        const int from = std::clamp(static_cast<int>(std::floor((left - 1) / kCell)), 0, columns - 1);
        const int to = std::clamp(static_cast<int>(std::floor((right + 1) / kCell)), 0, columns - 1);
        std::fill_n(&reached[static_cast<std::size_t>(row) * columns + from], to - from + 1, std::uint8_t{1});
    }
}

}  // namespace

// Four pixels at a time: the bytes of all of them ored together, and anded, whose alpha bytes then tell whether every
// pixel is opaque. Sanitized, this loop would take tens of milliseconds for a screen's layer.
[[clang::no_sanitize("address", "undefined")]] SpanCoverage MeasureSpan(const std::uint8_t* pixels, int count) {
    constexpr std::uint64_t kAlphas = 0xff000000ff000000;
    std::uint64_t any = 0, all = ~std::uint64_t{0};
    const std::uint8_t* pixel = pixels;
    for (const std::uint8_t* end = pixels + std::ptrdiff_t{count / 4} * 16; pixel != end; pixel += 16) {
        std::uint64_t halves[2];
        std::memcpy(halves, pixel, sizeof halves);
        any |= halves[0] | halves[1];
        all &= halves[0] & halves[1];
    }
    bool opaque = (all & kAlphas) == kAlphas;
    for (const std::uint8_t* end = pixels + std::ptrdiff_t{count} * 4; pixel != end; pixel += 4) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, pixel, 4);
        any |= bytes;
        opaque = opaque && pixel[3] == 255;
    }
    return {any != 0, opaque};
}

std::vector<DrawList::Scissor> LargestRectangles(std::vector<std::uint8_t> marked, int columns, std::size_t most,
                                                 int smallest, int narrowest) {
    std::vector<Texels> found;
    if (most == 0 || marked.empty()) return found;
    LargestByRows rows(std::move(marked), columns, narrowest);
    while (true) {
        const Found largest = rows.Largest();
        if (largest.area < std::max(smallest, 1)) break;
        found.push_back(largest.cells);
        if (found.size() == most) break;
        rows.Unmark(largest.cells);
    }
    return found;
}

std::shared_ptr<const CellCoverage> MeasureCells(const Bitmap& picture) {
    // A page of sprites too: the clear corners of its soft glows, drawn large, and the opaque middles of its panels
    // leave out more than the cuts of its many small draws cost.
    if (std::min(picture.width, picture.height) < 8 * kCell) return nullptr;
    const int columns = (picture.width + kCell - 1) / kCell, rows = (picture.height + kCell - 1) / kCell;
    const std::size_t cells = static_cast<std::size_t>(columns) * rows;
    CellKinds kinds{std::vector<std::uint8_t>(cells), std::vector<std::uint8_t>(cells)};
    const int parts = std::min(PartsToSplit(picture.bytes.size() / 4), rows);
    WorkerPool::Shared().Split(
        parts,
        [&](int part) {
            for (int row = rows * part / parts; row < rows * (part + 1) / parts; ++row)
                MeasureCellRow(picture, row, columns, kinds);
        },
        static_cast<double>(picture.bytes.size() / 4));
    const auto largest = [&](std::vector<std::uint8_t> marked, int narrowest) {
        return InTexels(LargestRectangles(std::move(marked), columns, kMostRectangles, kSmallestCells, narrowest),
                        picture.width, picture.height);
    };
    auto coverage = std::make_shared<CellCoverage>();
    coverage->clear = largest(std::move(kinds.clear), 1);
    coverage->opaque = largest(std::move(kinds.opaque), kNarrowestOpaqueCells);
    if (coverage->clear.empty() && coverage->opaque.empty()) return nullptr;
    return coverage;
}

namespace {

// Which cells of a target that size the list's triangles reach; none for a target no larger than a page of sprites.
std::vector<std::uint8_t> ReachedCells(const DrawList& list, int width, int height) {
    if (std::max(width, height) <= kSpritePageSide || std::min(width, height) < 8 * kCell) return {};
    const int columns = (width + kCell - 1) / kCell, rows = (height + kCell - 1) / kCell;
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(columns) * rows);
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    for (const DrawList::Run& run : list.Runs()) {
        if (run.stencil != DrawList::Stencil::Test) continue;
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            const std::array triangle{vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]]};
            MarkReached(triangle, columns, rows, reached);
        }
    }
    return reached;
}

// The largest of the rectangles, each cut where it meets a larger one, none narrower than `narrowest` either way.
std::vector<Texels> Disjoint(std::vector<Texels> rects, int narrowest = kCell) {
    const auto larger = [](const Texels& a, const Texels& b) { return Area(a) > Area(b); };
    std::vector<Texels> kept, pieces, next;
    while (!rects.empty() && kept.size() < kMostRectangles) {
        std::ranges::sort(rects, larger);
        const Texels rect = rects.front();
        const bool wide = std::min(rect.right - rect.left, rect.top - rect.bottom) >= narrowest;
        if (wide) kept.push_back(rect);
        next.clear();
        for (std::size_t i = 1; i < rects.size(); ++i) {
            if (wide) {
                AddOutside(rects[i], rect, next);
            } else {
                next.push_back(rects[i]);
            }
        }
        std::swap(rects, next);
    }
    return kept;
}

}  // namespace

std::shared_ptr<const CellCoverage> UnpaintedCells(const DrawList& list, int width, int height) {
    return PaintedCells(list, width, height, {}, {});
}

std::shared_ptr<const CellCoverage> PaintedCells(const DrawList& list, int width, int height,
                                                 std::span<const DrawList::Scissor> clear,
                                                 std::span<const DrawList::Scissor> opaque) {
    std::vector<std::uint8_t> reached = ReachedCells(list, width, height);
    if (reached.empty()) return nullptr;
    const int columns = (width + kCell - 1) / kCell;
    for (std::uint8_t& cell : reached) cell = cell == 0 ? 1 : 0;
    std::vector<Texels> unreached =
        InTexels(LargestRectangles(std::move(reached), columns, kMostRectangles, kSmallestCells, 1), width, height);
    unreached.insert(unreached.end(), clear.begin(), clear.end());
    auto coverage = std::make_shared<CellCoverage>();
    coverage->clear = Disjoint(std::move(unreached));
    coverage->opaque = Disjoint({opaque.begin(), opaque.end()}, kNarrowestOpaqueCells * kCell);
    if (coverage->clear.empty() && coverage->opaque.empty()) return nullptr;
    return coverage;
}

}  // namespace qv
