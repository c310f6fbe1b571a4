// Copies between targets from the target painted in memory, whose texture lags behind its memory.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {

// Where the rows that a copy reads lag in the texture, they are uploaded from memory straight into the surface, in
// the same format and order of rows, instead of into the texture and copied on from it: a target made anew over the
// whole scenery took both, 8 MiB each at 1920x1080. The texture still lags there, until something reads it. The
// regions left, which the texture holds, are copied as before.
bool Renderer::Device::UploadHeldInto(const Base& base, const Surface& surface, std::span<const Scissor> regions,
                                      std::vector<Scissor>& rest) {
    FinishComposedReading(*base.picture);
    const ComposedTarget& kept = _composedTarget;
    if (!surface.target || surface.target == base.picture || !surface.target->windowOrder || kept.lagging.empty() ||
        kept.target.lock().get() != base.picture)
        return false;
    const int height = surface.target->targetHeight;
    const int dx = base.x - surface.x, dy = base.y - surface.y;
    glBindTexture(GL_TEXTURE_2D, surface.target->name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, kept.frame.width);
    std::vector<Scissor> left;
    for (const Scissor& region : regions) {
        const Scissor read{region.left - base.x, region.bottom - base.y, region.right - base.x, region.top - base.y};
        for (const Scissor& held : Within(kept.lagging, std::span(&read, 1))) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, held.left + dx, height - (held.top + dy), held.right - held.left,
                            held.top - held.bottom, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                            kept.frame.Row(held.top - 1) + static_cast<std::ptrdiff_t>(held.left) * 4);
        }
        std::vector<Scissor> pieces{read};
        for (const Scissor& lag : kept.lagging) {
            left.clear();
            for (const Scissor& piece : pieces) AddOutside(piece, lag, left);
            std::swap(left, pieces);
        }
        for (const Scissor& piece : pieces)
            rest.push_back({piece.left + base.x, piece.bottom + base.y, piece.right + base.x, piece.top + base.y});
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

}  // namespace qv
