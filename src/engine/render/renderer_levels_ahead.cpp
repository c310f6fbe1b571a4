// Pictures' levels read back into memory ahead of the pass that first paints them there. A fight's first step of the
// light's shafts, in a shake, painted most of the moved picture in memory, and its pass read fourteen levels of the
// figures' and the bar's pictures for the first time: 1.0 to 1.4 ms of that frame's thread, in fresh pages, where the
// shaken frames before it took 4 to 6.
#include <algorithm>
#include <utility>
#include <variant>

#include "engine/render/renderer_device.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_levels.h"

namespace qv {
namespace {

// About a third of a millisecond of the game's thread a frame.
constexpr std::size_t kAheadBytesAFrame = std::size_t{1} << 19;
constexpr std::size_t kMostAheadBytes = std::size_t{2} << 20;

// A file's picture whose levels a pass painted in memory reads as held (`ShadingOf`).
bool ReadsHeldLevels(const DrawList::Run& run) {
    const TextureState* texture = run.texture.State();
    if (!texture || !std::holds_alternative<FileSource>(texture->source) || NeedsUpload(*texture)) return false;
    const GpuTexture& gpu = *texture->gpu;
    const bool soft = gpu.levels > 1 && texture->softLevels != 0;
    return run.stencil == DrawList::Stencil::Test && run.maskDepth == 0 && texture->options.smooth &&
           !texture->options.repeat && !gpu.cell && !soft;
}

// The level that the shader's bias picks for the triangle from `first` on, as `ShadingOf` finds it; none where it
// reads none.
int LevelRead(const DrawList& list, std::uint32_t first, const TextureState& texture) {
    const GpuTexture& gpu = *texture.gpu;
    if (gpu.levels <= 1) return 0;
    const auto& vertices = list.Vertices();
    const auto& indices = list.Indices();
    const float squared =
        SquaredTexelsPerPixel(vertices[indices[first]], vertices[indices[first + 1]], vertices[indices[first + 2]],
                              static_cast<float>(texture.width), static_cast<float>(texture.height));
    if (!(squared == squared)) return -1;
    return std::clamp(BiasedLevel(squared, kLastMipmap) - gpu.skippedLevels, 0, gpu.levels - 1);
}

}  // namespace

void Renderer::Device::ReadLevelsAheadOfScreen() {
    _levelsAheadUntil = _windowFrame + kScreenFramesReadingAhead;
    _levelsReadAhead.clear();
    _levelsAsked.clear();
}

// In a new screen's first frames but its first (which `scene_load_ms` times), at a frame's end that no step ahead or
// picture painted whole takes: the rasteriser paints the frame meanwhile. A frame that paints over them in memory
// reads those left itself, as before. Then those of the pictures asked for ahead, in any frame.
void Renderer::Device::ReadLevelsAhead(const DrawList& list) {
    const bool first = _windowFrame + kScreenFramesReadingAhead == _levelsAheadUntil;
    if (first || _paintedWholeFrame == _windowFrame || _stepAheadFrame == _windowFrame) return;
    std::size_t bytes = 0;
    if (_windowFrame < _levelsAheadUntil) ReadLevelsOfScreen(list, bytes);
    // Kept as long as a reading begun ahead is.
    constexpr int kFramesAsked = 60;
    std::erase_if(_levelsAsked, [&](LevelsAsked& asked) {
        return ReadLevelsAsked(asked.picture, bytes) || ++asked.age > kFramesAsked;
    });
}

void Renderer::Device::ReadLevelsOfScreen(const DrawList& list, std::size_t& bytes) {
    LargeLevel large;
    for (const DrawList::Run& run : list.Runs()) {
        if (!ReadsHeldLevels(run)) continue;
        const TextureState& texture = *run.texture.State();
        int last = -1;
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            const int level = LevelRead(list, i, texture);
            if (level < 0 || level == std::exchange(last, level)) continue;
            if (!ReadLevelAhead(texture, level, bytes, large)) break;
        }
    }
    // A level larger than a frame's share, as a figure's of 504 by 448 (0.9 MB), is read in a frame of its own, once
    // the smaller ones are read.
    if (bytes == 0 && large.texture) {
        NoteReadAhead(*large.texture, large.level);
        HeldTexels(*large.texture, large.level);
    }
}

// Pictures asked for ahead as drawn that the graphics card holds as their draws will read them: the levels that those
// draws read are read back now, or kept from being let go unread where they are held. A pan's end paints the figures'
// cells, the plates and the banner again, whose levels its hundred frames had not read since the screen's first:
// frames 127 and 1425 read six of them again, besides those of the pictures uploaded in the frame before. True once
// all are.
bool Renderer::Device::ReadLevelsAsked(const DrawList& asked, std::size_t& bytes) {
    bool all = true;
    for (const DrawList::Run& run : asked.Runs()) {
        const TextureState* texture = run.texture.State();
        const auto reading = [&](const ReadingAhead& ahead) { return ahead.texture.State() == texture; };
        if (texture && (std::ranges::any_of(_readAhead, reading) || std::ranges::any_of(_readAgainAhead, reading))) {
            all = false;
            continue;
        }
        if (!ReadsHeldLevels(run)) continue;
        int last = -1;
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
            const int level = LevelRead(asked, i, *texture);
            if (level < 0 || level == std::exchange(last, level)) continue;
            const std::pair<int, int> sides = HeldSides(*texture, level);
            if (HeldLevel* held = HeldAsItIs(*texture->gpu, level, sides)) {
                held->readFrame = _windowFrame;
                continue;
            }
            // Larger than a frame's share, it is left to the pass that reads it.
            const auto size = static_cast<std::size_t>(sides.first) * sides.second * 4;
            if (size > kAheadBytesAFrame) continue;
            if (bytes + size > kAheadBytesAFrame) return false;
            HeldTexels(*texture, level);
            bytes += size;
        }
    }
    return all;
}

void Renderer::Device::NoteReadAhead(const TextureState& texture, int level) {
    std::erase_if(_levelsReadAhead, [&](const LevelReadAhead& ahead) { return ahead.texture.expired(); });
    _levelsReadAhead.push_back({texture.gpu, texture.gpu.get(), level});
}

// False where the level would take the frame past its share.
bool Renderer::Device::ReadLevelAhead(const TextureState& texture, int level, std::size_t& bytes, LargeLevel& large) {
    const GpuTexture* address = texture.gpu.get();
    const auto seen = std::ranges::find_if(_levelsReadAhead, [&](const LevelReadAhead& ahead) {
        return ahead.address == address && ahead.level == level && !ahead.texture.expired();
    });
    if (seen != _levelsReadAhead.end()) return true;
    const std::pair<int, int> sides = HeldSides(texture, level);
    const auto size = static_cast<std::size_t>(sides.first) * sides.second * 4;
    if (size > kAheadBytesAFrame) {
        // Larger still, it is left to the pass that reads it, if one does.
        if (size > kMostAheadBytes || HeldAsItIs(*address, level, sides)) {
            NoteReadAhead(texture, level);
        } else if (!large.texture) {
            large = {&texture, level};
        }
        return true;
    }
    if (bytes + size > kAheadBytesAFrame) return false;
    NoteReadAhead(texture, level);
    if (HeldAsItIs(*address, level, sides)) return true;
    HeldTexels(texture, level);
    bytes += size;
    return true;
}

}  // namespace qv
