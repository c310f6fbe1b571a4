#include "engine/render/texture_budget.h"

#include <algorithm>

#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Four bytes a pixel, and a third more for the mipmaps.
std::size_t BytesOf(const Texture& texture) {
    return static_cast<std::size_t>(texture.Width()) * static_cast<std::size_t>(texture.Height()) * 16 / 3;
}

std::uint64_t LastDrawn(const Texture& texture) { return texture.State()->lastDrawn; }

}  // namespace

void TextureBudget::NoteUploaded(const Texture& texture) {
    if (std::ranges::count(_resident, texture) == 0) _resident.push_back(texture);
}

void TextureBudget::NoteDrawn(TextureState& texture) const { texture.lastDrawn = _frame; }

void TextureBudget::EndFrame() {
    std::size_t used = 0;
    for (const Texture& texture : _resident) used += BytesOf(texture);
    if (used > _limit) std::ranges::sort(_resident, std::greater(), LastDrawn);
    while (used > _limit && LastDrawn(_resident.back()) != _frame) {
        used -= BytesOf(_resident.back());
        _resident.back().State()->gpu.reset();
        _resident.pop_back();
    }
    ++_frame;
}

}  // namespace qv
