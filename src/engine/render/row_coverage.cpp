#include "engine/render/row_coverage.h"

#include <cstring>

namespace qv {
namespace {

enum class RowKind : std::uint8_t { Clear, Opaque, Mixed };

// Sanitized, this loop would take tens of milliseconds for a screen's layer.
[[clang::no_sanitize("address", "undefined")]] RowKind KindOf(const std::uint8_t* row, int width) {
    std::uint8_t all = 0;
    std::uint8_t alpha = 255;
    for (const std::uint8_t* pixel = row; pixel != row + std::ptrdiff_t{width} * 4; pixel += 4) {
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, pixel, 4);
        all |= static_cast<std::uint8_t>(bytes != 0);
        alpha &= pixel[3];
    }
    if (all == 0) return RowKind::Clear;
    return alpha == 255 ? RowKind::Opaque : RowKind::Mixed;
}

}  // namespace

RowCoverage MeasureRows(const Bitmap& picture) {
    RowCoverage rows{.height = picture.height};
    int bandFrom = 0;
    bool clearSoFar = true;
    for (int y = 0; y < picture.height; ++y) {
        const RowKind kind = KindOf(picture.bytes.data() + std::ptrdiff_t{y} * picture.width * 4, picture.width);
        clearSoFar = clearSoFar && kind == RowKind::Clear;
        if (clearSoFar) rows.clearBelow = y + 1;
        rows.clearAbove = kind == RowKind::Clear ? rows.clearAbove + 1 : 0;
        if (kind != RowKind::Opaque) {
            bandFrom = y + 1;
        } else if (y + 1 - bandFrom > rows.opaqueTo - rows.opaqueFrom) {
            rows.opaqueFrom = bandFrom;
            rows.opaqueTo = y + 1;
        }
    }
    if (clearSoFar) rows.clearAbove = 0;  // a clear picture is clear from below
    return rows;
}

}  // namespace qv
