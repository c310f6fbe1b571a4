#include "engine/render/texture_budget.h"

#include <algorithm>
#include <iterator>
#include <variant>

#include "engine/render/gpu.h"
#include "engine/render/rectangles.h"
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

// Drawn later first, then smaller, then by file: those at the end go first. Pictures are uploaded in the order that
// the workers decode them, so an order of their own would drop one of two pictures drawn in the same frame from run to
// run.
bool KeptLonger(const Texture& a, const Texture& b) {
    if (LastDrawn(a) != LastDrawn(b)) return LastDrawn(a) > LastDrawn(b);
    if (BytesOf(a) != BytesOf(b)) return BytesOf(a) < BytesOf(b);
    const auto* fileA = std::get_if<FileSource>(&a.State()->source);
    const auto* fileB = std::get_if<FileSource>(&b.State()->source);
    return fileA && fileB && fileA->file < fileB->file;
}

// As a picture would be kept for the need.
std::size_t BytesFor(const LevelNeed& need) {
    const auto side = [&](int whole) { return static_cast<std::size_t>(std::max(whole >> need.skippable, 1)); };
    const Texture& texture = need.texture;
    const std::size_t bytes = side(need.part ? need.part->right - need.part->left : texture.Width()) *
                              side(need.part ? need.part->top - need.part->bottom : texture.Height()) * 4;
    return need.shrunk ? bytes * 4 / 3 : bytes;
}

// Kept an eighth larger or more than the need asks.
bool KeptLarger(const LevelNeed& need) {
    const GpuTexture* kept = need.texture.State()->gpu.get();
    return kept && !kept->unreadable && BytesOf(need.texture) * 7 > BytesFor(need) * 8;
}

}  // namespace

void TextureBudget::NoteUploaded(const Texture& texture) {
    if (std::ranges::count(_resident, texture) == 0) _resident.push_back(texture);
}

void TextureBudget::NoteDrawn(TextureState& texture) const { texture.lastDrawn = _frame; }

// Those drawn longest ago go first, the largest of them first, until the rest fit in `bytes`; none drawn since
// `drawnBefore`. True when any went.
bool TextureBudget::DropUntil(std::size_t bytes, std::uint64_t drawnBefore) {
    std::size_t used = 0;
    for (const Texture& texture : _resident) used += BytesOf(texture);
    if (used > bytes) std::ranges::sort(_resident, KeptLonger);
    const std::size_t before = _resident.size();
    while (used > bytes && !_resident.empty() && LastDrawn(_resident.back()) < drawnBefore) {
        used -= BytesOf(_resident.back());
        _resident.back().State()->gpu.reset();
        _resident.pop_back();
    }
    return _resident.size() < before;
}

void TextureBudget::NoteNeed(const LevelNeed& need) {
    const auto noted = std::ranges::find(_needs, need.texture, &LevelNeed::texture);
    if (noted == _needs.end()) return _needs.push_back(need);
    noted->skippable = std::min(noted->skippable, need.skippable);
    noted->shrunk = noted->shrunk || need.shrunk;
    noted->part = noted->part && need.part ? std::optional(Union(*noted->part, *need.part)) : std::nullopt;
}

// Those kept an eighth larger or more than the settled screen's first frames drew them go, to be read again as it needs
// them: after a round of the screens the main menu would otherwise keep whole, with their mipmaps, the pages that
// another screen drew so, of which it shows a corner.
bool TextureBudget::DropLarger() {
    const std::size_t before = _resident.size();
    for (const LevelNeed& need : _needs) {
        if (!KeptLarger(need)) continue;
        need.texture.State()->gpu.reset();
        std::erase(_resident, need.texture);
    }
    _needs.clear();
    return _resident.size() < before;
}

std::vector<LevelNeed> TextureBudget::ReadAgainSoon(int frames) const {
    std::vector<LevelNeed> soon;
    if (!Settling() || _frame + static_cast<std::uint64_t>(frames) <= _screenSettled) return soon;
    std::ranges::copy_if(_needs, std::back_inserter(soon), KeptLarger);
    return soon;
}

bool TextureBudget::EndFrame() {
    bool dropped = DropUntil(_limit, _frame);
    if (_frame == _screenSettled) {
        dropped = DropUntil(0, _screenFrom) || dropped;
        dropped = DropLarger() || dropped;
    }
    ++_frame;
    return dropped;
}

void TextureBudget::NewScreen(int settlingFrames) {
    _needs.clear();
    _screenFrom = _frame;
    _screenSettled = _frame + static_cast<std::uint64_t>(std::max(settlingFrames, 1)) - 1;
}

}  // namespace qv
