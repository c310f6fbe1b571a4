// A shaken frame's moved picture painted in memory where it changed: the rows that its pass paints whole there are
// uploaded only as the pass laid over it begins, on the game's thread while the workers paint that pass from memory,
// instead of one band after another at the end of the moved picture's own pass, where nothing ran beside them. Whatever
// reads the texture first brings it up to date: the copies from it (`FinishComposingFor`), a read back into memory
// where the rasteriser painted, and the end of the frame's shaken draw.
#include <algorithm>

#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {

void Renderer::Device::SendMovedRows() {
    if (_movedUnsent.empty()) return;
    if (_moved) UploadRows(*_moved, _movedPainted, Unbroken(_movedUnsent));
    _movedUnsent.clear();
}

// Rows read back from the texture where the rasteriser painted must not bring back what memory painted since.
void Renderer::Device::SendMovedRowsBeforeReading() {
    const bool read = std::ranges::any_of(_movedUnsent, [&](const Scissor& unsent) {
        return std::ranges::any_of(_movedStale, [&](const Scissor& stale) { return Overlap(unsent, stale); });
    });
    if (read) SendMovedRows();
}

}  // namespace qv
