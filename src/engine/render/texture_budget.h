// Keeps the pictures that came from files within a share of memory: those not drawn for longest give up their copy on
// the graphics card, and are read again when next drawn. Private to the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/texture.h"

namespace qv {

class TextureBudget {
public:
    explicit TextureBudget(std::size_t bytes) : _limit(bytes) {}

    void NoteUploaded(const Texture& texture);
    void NoteDrawn(TextureState& texture) const;
    // What this frame drew stays, even above the limit.
    void EndFrame();

private:
    std::size_t _limit;
    std::uint64_t _frame = 1;
    std::vector<Texture> _resident;
};

}  // namespace qv
