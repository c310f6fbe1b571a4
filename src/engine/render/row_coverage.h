// Which whole rows of a picture are opaque and which are clear, and which whole columns are clear, so that a draw of it
// may go without blending, leave out what paints nothing, and leave unpainted what it hides. Private to the renderer.
#pragma once

#include <memory>

#include "engine/render/bitmap.h"
#include "engine/render/cell_coverage.h"

namespace qv {

struct RowCoverage {
    int height = 0;      // rows measured; none when the picture's pixels are not known
    int clearBelow = 0;  // rows at the bottom with nothing in them, colour or alpha
    int clearAbove = 0;  // and at the top
    // The largest band of rows whose every pixel is opaque, from the first row to before the last.
    int opaqueFrom = 0;
    int opaqueTo = 0;
    int width = 0;       // columns measured; none tells nothing of them
    int clearLeft = 0;   // columns at the left with nothing in them, in a picture not clear all over
    int clearRight = 0;  // and at the right
    // Where its rows tell neither that it is all opaque nor that it is all clear.
    std::shared_ptr<const CellCoverage> cells = nullptr;

    static RowCoverage Opaque(int height) { return {.height = height, .opaqueFrom = 0, .opaqueTo = height}; }
    bool IsOpaque() const { return height > 0 && opaqueFrom == 0 && opaqueTo == height; }
    // Cells are told apart by their address, which holds while either is kept.
    bool operator==(const RowCoverage&) const = default;
};

// Of a picture with premultiplied alpha.
RowCoverage MeasureRows(const Bitmap& picture);

}  // namespace qv
