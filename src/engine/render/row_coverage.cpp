/*
 * Sorts the rows of a picture into clear, opaque and mixed on the pool's threads, then walks the
 * kinds once in order on the calling thread to find the clear margins and the largest opaque band.
 * Columns are narrowed down alongside the rows, each part keeping its own pair of limits, which
 * are merged after the split. Only a picture that the rows leave undecided goes on to be measured
 * by cells.
 */
#include "engine/render/row_coverage.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/async/worker_pool.h"

namespace qv {
namespace {

enum class RowKind : std::uint8_t { Clear, Opaque, Mixed };

RowKind KindOf(const std::uint8_t* row, int width) {
    const SpanCoverage span = MeasureSpan(row, width);
    if (!span.painted) return RowKind::Clear;
    return span.opaque ? RowKind::Opaque : RowKind::Mixed;
}

// Widens the columns from `left` to `right` to the first and the last pixel of the row that hold something, looking
// only outside them.
[[clang::no_sanitize("address", "undefined")]] void WidenToPainted(const std::uint8_t* row, int width, int& left,
                                                                   int& right) {
    const auto painted = [row](int x) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, row + std::ptrdiff_t{x} * 4, 4);
        return bytes != 0;
    };
    for (int x = 0; x < left; ++x) {
        if (painted(x)) {
            left = x;
            break;
        }
    }
    for (int x = width - 1; x > right; --x) {
        if (painted(x)) {
            right = x;
            break;
        }
    }
}

}  // namespace

// A large picture's rows are looked at in parts on the workers' threads, each part widening columns of its own.
RowCoverage MeasureRows(const Bitmap& picture) {
    std::vector<RowKind> kinds(static_cast<std::size_t>(picture.height));
    const int parts = PartsToSplit(picture.bytes.size() / 4);
    // The limits start inside out, the width and -1, so that the first painted row is searched
    // right across and a part that meets no paint changes nothing when merged.
    std::vector<std::pair<int, int>> painted(static_cast<std::size_t>(parts), {picture.width, -1});
    WorkerPool::Shared().Split(
        parts,
        [&](int part) {
            auto& [left, right] = painted[static_cast<std::size_t>(part)];
            // Ten rows in three parts go 0 to 3, 3 to 6 and 6 to 10: each row belongs to one part,
            // so `kinds` needs no lock.
            for (int y = picture.height * part / parts; y < picture.height * (part + 1) / parts; ++y) {
                const std::uint8_t* row = picture.bytes.data() + std::ptrdiff_t{y} * picture.width * 4;
                kinds[static_cast<std::size_t>(y)] = KindOf(row, picture.width);
                if (kinds[static_cast<std::size_t>(y)] != RowKind::Clear)
                    WidenToPainted(row, picture.width, left, right);
            }
        },
        static_cast<double>(picture.bytes.size() / 4));
    RowCoverage rows{.height = picture.height, .width = picture.width};
    int left = picture.width, right = -1;
    for (const auto& [partLeft, partRight] : painted)
        std::tie(left, right) = std::pair(std::min(left, partLeft), std::max(right, partRight));
    int bandFrom = 0;
    bool clearSoFar = true;
    for (int y = 0; y < picture.height; ++y) {
        const RowKind kind = kinds[static_cast<std::size_t>(y)];
        clearSoFar = clearSoFar && kind == RowKind::Clear;
        if (clearSoFar) rows.clearBelow = y + 1;
        // Starts again at each painted row, so what remains after the last row is the clear run at
        // the top.
        rows.clearAbove = kind == RowKind::Clear ? rows.clearAbove + 1 : 0;
        if (kind != RowKind::Opaque) {
            bandFrom = y + 1;
        } else if (y + 1 - bandFrom > rows.opaqueTo - rows.opaqueFrom) {
            // A band of equal height doesn't replace an earlier one. With rows opaque, opaque,
            // mixed, then three opaque, 0 to 2 gives way to 3 to 6 at the last row.
            rows.opaqueFrom = bandFrom;
            rows.opaqueTo = y + 1;
        }
    }
    if (clearSoFar) rows.clearAbove = 0;  // a clear picture is clear from below
    // In a clear picture the limits are still inside out and would count every column at both
    // sides.
    if (!clearSoFar) {
        rows.clearLeft = left;
        rows.clearRight = picture.width - 1 - right;
    }
    if (!clearSoFar && !rows.IsOpaque()) rows.cells = MeasureCells(picture);
    return rows;
}

}  // namespace qv
