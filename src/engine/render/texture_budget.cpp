#include "engine/render/texture_budget.h"

#include <algorithm>

#include "engine/render/gpu.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

// Four bytes a pixel of the largest level kept, of the part kept, and a third more with mipmaps.
std::size_t BytesOf(const Texture& texture) {
    const GpuTexture* gpu = texture.State()->gpu.get();
    const int skipped = gpu ? gpu->skippedLevels : 0;
    const auto side = [&](int whole) { return static_cast<std::size_t>(std::max(whole >> skipped, 1)); };
    const bool part = gpu && gpu->part;
    const std::size_t bytes = side(part ? gpu->part->right - gpu->part->left : texture.Width()) *
                              side(part ? gpu->part->top - gpu->part->bottom : texture.Height()) * 4;
    return gpu && gpu->mipmapped ? bytes * 4 / 3 : bytes;
}

std::uint64_t LastDrawn(const Texture& texture) { return texture.State()->lastDrawn; }

}  // namespace

void TextureBudget::NoteUploaded(const Texture& texture) {
    if (std::ranges::count(_resident, texture) == 0) _resident.push_back(texture);
}

void TextureBudget::NoteDrawn(TextureState& texture) const { texture.lastDrawn = _frame; }

// Those drawn longest ago go first, until the rest fit in `bytes`; none drawn since `drawnBefore`. True when any went.
bool TextureBudget::DropUntil(std::size_t bytes, std::uint64_t drawnBefore) {
    std::size_t used = 0;
    for (const Texture& texture : _resident) used += BytesOf(texture);
    if (used > bytes) std::ranges::sort(_resident, std::greater(), LastDrawn);
    const std::size_t before = _resident.size();
    while (used > bytes && !_resident.empty() && LastDrawn(_resident.back()) < drawnBefore) {
        used -= BytesOf(_resident.back());
        _resident.back().State()->gpu.reset();
        _resident.pop_back();
    }
    return _resident.size() < before;
}

bool TextureBudget::EndFrame() {
    bool dropped = DropUntil(_limit, _frame);
    if (_frame == _screenSettled) dropped = DropUntil(0, _screenFrom) || dropped;
    ++_frame;
    return dropped;
}

void TextureBudget::NewScreen(int settlingFrames) {
    _screenFrom = _frame;
    _screenSettled = _frame + static_cast<std::uint64_t>(std::max(settlingFrames, 1)) - 1;
}

}  // namespace qv
