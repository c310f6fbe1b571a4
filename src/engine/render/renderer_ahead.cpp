// Render targets painted ahead of the frames that show them, as a pan's layers in the frames before it: a large one
// is painted in bands of rows over as many frames, so that no frame paints it whole, and what a frame paints ahead is
// held to a share of its own. Each band is the target's whole list drawn within the band's rows, so that every pixel
// comes out as painted whole. The files' pictures that a band needs and the graphics card does not keep are read on
// the workers first, while the frames go on.
//
// A frame decides its bands as it prepares its textures, but hands them to the rasteriser only once it is shown: asked
// for before the frame's own passes, they were painted first, and the frame's copies into the window and its end
// waited for them (1 to 3 ms a band at 1920x1080). Once the frame is shown, the rasteriser paints them while the game
// builds the next one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/scope_exit.h"
#include "engine/render/heap_room.h"
#include "engine/render/read_back_memory.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_device.h"
#include "engine/render/texture_levels.h"

namespace qv {
namespace {

// A frame's pixels into targets, those painted whole included, beyond which it paints none ahead. A pan's layers'
// pictures cost the software rasteriser 7 to 19 ns of processor time a pixel.
constexpr double kAheadPixelsAFrame = 1.2e6;
// A picture painted whole of as many pixels, as the scenery's at a step of its shafts, leaves the frame no room for a
// step ahead on the game's thread.
constexpr double kLargePicture = 1e6;
// A band of fewer rows would cost its pass more than its pixels.
constexpr int kFewestAheadRows = 64;

}  // namespace

void Renderer::FrameShown() { _device->PaintBandsAfterFrame(); }

void Renderer::Device::PaintTarget(TextureState& texture, bool fresh) {
    GpuTexture& gpu = *texture.gpu;
    // Its bands that wait for a frame to be shown come first, as the rows after them assume them painted.
    PaintBandsOf(texture);
    const auto& target = std::get<TargetSource>(texture.source);
    const DrawList& picture = target.picture;
    const int from = gpu.aheadVersion == texture.version ? gpu.aheadRows : 0;
    bool added = false;
    if (from > 0) {
        if (from < texture.height) {
            PaintRows(texture, from, texture.height);
            PaintedIntoTarget(static_cast<double>(texture.width) * (texture.height - from));
        }
    } else {
        added = !fresh && target.extendedRuns > 0 && gpu.version + 1 == texture.version;
        if (added) {
            PaintAdded(target, {.target = &gpu, .width = texture.width, .height = texture.height, .filled = true});
        } else if (!ComposeTarget(texture)) {
            Draw(picture, {&gpu, texture.width, texture.height});
            // A picture kept in memory, as a pan's light in the frame before the layers move, the rasteriser paints
            // while the rest of the frame is sorted: the window's pass would otherwise hand it over only as it lets
            // the rasteriser finish, and wait there for all of it (4 to 7 ms at 1920x1080). Not a new screen's first
            // frame's, nor a picture of another kind: the battle's layers' pictures at its start and the menu's large
            // pictures, flushed too, left the menu after the screens holding 1 to 12 MiB more.
            const auto bytes = static_cast<std::size_t>(gpu.targetWidth) * gpu.targetHeight * 4;
            if (texture.options.keptInMemory && bytes >= HeapRoom::kLeast && !_room.IsOpen()) glFlush();
        }
        const double pixels = static_cast<double>(texture.width) * texture.height;
        PaintedIntoTarget(pixels);
        if (pixels >= kLargePicture) _paintedWholeFrame = _windowFrame;
    }
    gpu.version = texture.version;
    gpu.pixelsCurrent = false;
    gpu.paintedFrame = _windowFrame;
    // A picture painted over its last is read back into the memory that held that one.
    if (texture.options.keptInMemory && _windowOrder) added ? ReadAgain(gpu) : ReadAhead(gpu);
    if (texture.options.keptInMemory && _windowOrder && from == 0) AskUnderAhead(texture.gpu);
    texture.rows = PaintedRows(picture, texture.width, texture.height);
}

void Renderer::Device::PrepareAhead(const Texture& texture) {
    const Texture* outer = std::exchange(_preparedAhead, &texture);
    Prepare(*texture.State(), true);
    _preparedAhead = outer;
}

// A band is counted in the frame that asks for it, whose share it takes, and becomes rows painted ahead at once: so a
// frame that shows the target after it paints the band first and the rows after it.
bool Renderer::Device::PaintBandAhead(TextureState& texture) {
    // A band that would wait for a file's picture to be read waits for a later frame instead.
    const DrawList& picture = std::get<TargetSource>(texture.source).picture;
    if (!FilesReadAhead(picture, texture.width, texture.height)) {
        RoomForUpload();
        return false;
    }
    // One whose draw takes such a picture uploads it: a step of its own.
    const bool uploads = PreparedAhead(texture) && TakesReadAhead(picture, texture.width, texture.height);
    if (uploads && (!RoomForUploadFaultedIn() || !RoomForStepAhead())) return false;
    GpuTexture& gpu = *texture.gpu;
    if (gpu.aheadVersion != texture.version) {
        gpu.aheadVersion = texture.version;
        gpu.aheadRows = 0;
    }
    const int left = texture.height - gpu.aheadRows;
    const double own = texture.options.aheadPixelsAFrame > 0 ? texture.options.aheadPixelsAFrame : kAheadPixelsAFrame;
    const int rows = std::min(left, static_cast<int>(std::max(std::min(PixelsLeftAhead(), own), 0.0) / texture.width));
    if (left == 0 || rows < std::min(left, kFewestAheadRows)) return false;
    if (uploads) TookStepAhead();
    if (gpu.aheadRows == 0 && texture.options.keptInMemory && _windowOrder) MemoryForReadBack(gpu);
    PaintedIntoTarget(static_cast<double>(texture.width) * rows);
    const int from = std::exchange(gpu.aheadRows, gpu.aheadRows + rows);
    // Asked for otherwise than by a frame's quad of no size, it is painted at once.
    if (!PreparedAhead(texture)) {
        PaintRows(texture, from, gpu.aheadRows);
        return gpu.aheadRows == texture.height;
    }
    _bandsAfterFrame.push_back({.texture = *_preparedAhead,
                                .gpu = texture.gpu,
                                .version = texture.version,
                                .from = from,
                                .to = gpu.aheadRows});
    return false;
}

// The memory that a picture kept in memory is read back into is made ready from its first band on, where the last
// picture of its size left it or else on a worker: its new pages cost the worker more than a frame, and asked for with
// the last band, the read in the frame after waited for them (2 to 8 ms).
void Renderer::Device::MemoryForReadBack(GpuTexture& gpu) {
    if (gpu.pixelsMemory.valid()) return;
    gpu.pixelsMemory = ReadBackMemory::Shared().Take(static_cast<std::size_t>(gpu.targetWidth) * gpu.targetHeight * 4);
}

// Once the frame that asked for them is shown, as a draw within one, so that they count and paint as they did within
// it. No pass reads what a band paints before the target is whole, so none lets the rasteriser finish them first.
void Renderer::Device::PaintBandsAfterFrame() {
    ReadBackMemory::Shared().Keep(_keptFree.Keeping());
    CloseUnusedUploadRoom();
    ReadAfterFrame();
    ReadUnderAhead();
    if (_bandsAfterFrame.empty()) return;
    const double before = paintedIntoTargets;
    const int passes = _targetPasses;
    {
        ++_drawDepth;
        const ScopeExit left([this] { --_drawDepth; });
        for (WaitingBand& band : std::exchange(_bandsAfterFrame, {})) PaintBand(band);
    }
    _targetPasses = passes;
    glFlush();
    if (painted) painted->targets += paintedIntoTargets - before;
}

void Renderer::Device::PaintBandsOf(const TextureState& texture) {
    if (std::none_of(_bandsAfterFrame.begin(), _bandsAfterFrame.end(),
                     [&](const WaitingBand& band) { return band.texture.State() == &texture; })) {
        return;
    }
    std::vector<WaitingBand> others;
    for (WaitingBand& band : std::exchange(_bandsAfterFrame, {})) {
        if (band.texture.State() == &texture) {
            PaintBand(band);
        } else {
            others.push_back(std::move(band));
        }
    }
    // Those that its painting asked for come after the others.
    std::move(_bandsAfterFrame.begin(), _bandsAfterFrame.end(), std::back_inserter(others));
    _bandsAfterFrame = std::move(others);
}

// A band whose target has since taken a picture anew, or other storage, is left out: those rows are painted again.
void Renderer::Device::PaintBand(const WaitingBand& band) {
    TextureState* texture = band.texture.State();
    if (!texture || texture->gpu != band.gpu || texture->version != band.version ||
        band.gpu->aheadVersion != band.version) {
        return;
    }
    PaintRows(*texture, band.from, band.to);
    if (band.to == texture->height && band.gpu->version != texture->version) PaintTarget(*texture, false);
}

void Renderer::Device::PaintRows(TextureState& texture, int from, int to) {
    const Scissor band{0, from, texture.width, to};
    Draw(std::get<TargetSource>(texture.source).picture, {.target = texture.gpu.get(),
                                                          .width = texture.width,
                                                          .height = texture.height,
                                                          .regions = std::span(&band, 1)});
    texture.gpu->pixelsCurrent = false;
}

// Only a target that no room waits for is kept, since its storage would be fresh pages: a pan's back layer's, which
// comes first, and not the layers' picture at a pan's end, which takes the room that the light's made. Every pixel of
// the kept storage is painted again: each band, and a picture painted whole, clears what it paints.
bool Renderer::Device::TakeKeptTarget(TextureState& texture) {
    if (_room.IsOpen() || _nextTargetRoom.IsOpen()) return false;
    GpuTexture& gpu = *texture.gpu;
    gpu.keptOnceGivenUp = true;
    const std::optional<GpuContext::Objects> kept =
        _context->TakeKept(texture.width, texture.height, gpu.windowOrder, &gpu.pixelsMemory);
    if (!kept) return false;
    _targetSizes.Made(texture.width, texture.height);
    glDeleteTextures(1, &gpu.name);
    gpu.name = kept->texture;
    gpu.framebuffer = kept->framebuffer;
    gpu.stencil = kept->stencil;
    gpu.targetWidth = texture.width;
    gpu.targetHeight = texture.height;
    SetSampling(gpu, texture.options);
    return true;
}

// Counted as drawn, so that a new screen's settle that comes before the draw does not let it go, to be read again just
// as it is kept: the squad's figures, asked for as a march is readied, stand still in kept pictures meanwhile. Only
// where the reading would be the same, so that the draw shows the very texels that it would have read.
void Renderer::Device::KeptAhead(const LevelNeed& need) {
    TextureState& texture = *need.texture.State();
    if (NeedsUpload(texture)) return;
    const GpuTexture& kept = *texture.gpu;
    if (Reading{kept.skippedLevels, kept.mipmapped, kept.part} == Reading{need.skippable, need.shrunk, need.part})
        budget.NoteDrawn(texture);
}

// Its storage is taken from a room whose pages a worker has faulted in, since fresh pages the rasteriser zeroes on the
// game's thread one at a time: 6 to 7 ms for a pan's back layer, 2,025 by 1,152 pixels, which no room waits for where
// no storage is kept, as at a fight's first pan. So one that finds neither makes its room and waits a frame for it, and
// one whose room was made in this frame waits too, and a few frames more while the worker is still faulting it in: the
// room is held, and handed over whole, so nothing that the frames between allocate takes it. Only while no frame shows
// it: one that does is made at once.
bool Renderer::Device::MakeTargetAhead(TextureState& texture) {
    // A pan is readied 24 frames ahead, and its five layers each take a frame and their bands.
    constexpr int kFramesFaultingIn = 3;
    GpuTexture& gpu = *texture.gpu;
    if (gpu.targetWidth > 0) return false;
    const bool unseen = PreparedAhead(texture) && !_room.IsOpen();
    const bool faulting = _nextTargetRoomAge < kFramesFaultingIn && !_nextTargetRoom.FaultedIn();
    if (unseen && _nextTargetRoom.IsOpen() && (_nextTargetRoomAge == 0 || faulting)) return false;
    // Once: a room that another target took meanwhile is not made again.
    const bool waited = gpu.keptOnceGivenUp;
    if (_room.IsOpen() || _nextTargetRoom.IsOpen() || !TakeKeptTarget(texture)) {
        if (unseen && !waited && !_nextTargetRoom.IsOpen() && RoomForTarget(texture.width, texture.height))
            return false;
        // At once, though the frame took another step: a room left open longer, the frame's own blocks take it.
        MakeTarget(gpu, texture.width, texture.height);
        if (unseen) TookStepAhead();
    }
    RoomForUpload();
    // A pan's layers are painted ahead one after another from the back, each a little wider than the one before.
    RoomForNextTarget(texture.width * 5 / 4, texture.height);
    return true;
}

bool Renderer::Device::RoomForTarget(int width, int height) {
    const std::size_t bytes = HeapRoom::PictureBytes(width, height, 1);
    _nextTargetRoom.Hold(std::span(&bytes, 1));
    _nextTargetRoomAge = 0;
    return _nextTargetRoom.IsOpen();
}

void Renderer::Device::ForgetKeptTarget() { _context->LetKeptGo(); }

double Renderer::Device::PixelsLeftAhead() {
    if (_targetPixelsFrame != _windowFrame) {
        _targetPixelsFrame = _windowFrame;
        _targetPixels = 0;
    }
    return kAheadPixelsAFrame - _targetPixels;
}

void Renderer::Device::PaintedIntoTarget(double pixels) {
    PixelsLeftAhead();
    _targetPixels += pixels;
}

bool Renderer::Device::PreparedAhead(const TextureState& texture) const {
    return _preparedAhead && _preparedAhead->State() == &texture;
}

// The steps that ready a pan's layers on the game's thread, each layer's storage made (the rasteriser zeroing it, 0.8
// to 1.7 ms at 1920x1080), its picture read back (1.1 to 2.7 ms, its rows measured on the workers) and a file's picture
// that a band uploads (0.3 ms, 8 to 9 in fresh pages), fell where the frames brought them: two in a frame at times, and
// in most frames that paint the scenery's picture anew as the shafts step (1.5 to 2.8 ms, beside the shake's shapes
// painted in memory), 7 to 10 ms of the game's thread there. So a frame takes one at most, and none beside a large
// picture painted whole into a target. A read back waits for the frame to be shown; a target's storage is made in the
// frame that asks for it (the battle's backdrop asks in none whose shafts step, nor in the one before).
bool Renderer::Device::RoomForStepAhead() const {
    return _stepAheadFrame != _windowFrame && _paintedWholeFrame != _windowFrame;
}

void Renderer::Device::TookStepAhead() { _stepAheadFrame = _windowFrame; }

bool Renderer::Device::TakesReadAhead(const DrawList& list, int width, int height) const {
    return std::ranges::any_of(FileLevelNeeds(list, width, height), [this](const LevelNeed& need) {
        return std::ranges::any_of(
            _readAhead, [&](const ReadingAhead& ahead) { return ahead.texture.State() == need.texture.State(); });
    });
}

// A pan's ground, 12 MB with its levels, took its band's frame 1 to 9 ms of the game's thread in fresh pages, which the
// rasteriser zeroes as it takes them. Its room is made as soon as a band waits for its reading, or as a target painted
// ahead is made: for the largest picture read ahead for a band, held, so that the frames' own blocks do not land in it,
// and handed to the storage. Made only with the last layer's target, it was not faulted in yet where the picture,
// decoded within that frame, was uploaded at once. A band that uploads that picture waits until the worker has faulted
// it in.
void Renderer::Device::RoomForUpload() {
    // Nor while a new screen's room lies free in the heap, whose block it would take.
    if (_uploadRoom.IsOpen() || _room.IsOpen()) return;
    const ReadingAhead* largest = nullptr;
    std::size_t most = 0;
    for (const ReadingAhead& ahead : _readAhead) {
        const TextureState* texture = ahead.texture.State();
        if (!texture || texture == _uploadRoomFor || !std::holds_alternative<FileSource>(texture->source)) continue;
        const Reading& reading = ahead.reading;
        const std::size_t bytes = StorageBytes(*texture, reading.skipped, reading.mipmaps, reading.part);
        if (bytes > most) std::tie(largest, most) = std::pair(&ahead, bytes);
    }
    if (!largest) return;
    _uploadRoomFor = largest->texture.State();
    _uploadRoomFrame = _windowFrame;
    _uploadRoom.Hold(std::span(&most, 1));
}

bool Renderer::Device::RoomForUploadFaultedIn() const { return !_uploadRoom.IsOpen() || _uploadRoom.FaultedIn(); }

void Renderer::Device::CloseUnusedUploadRoom() {
    constexpr std::uint64_t kFramesWaiting = 30;
    if (_windowFrame > _uploadRoomFrame + kFramesWaiting) _uploadRoom.Close();
}

// Held until the storage is asked for, which it is handed to.
HeapRoom* Renderer::Device::UploadRoom(const TextureState& texture) {
    if (!_uploadRoom.IsOpen() || _uploadRoomFor != &texture) return &_room;
    return &_uploadRoom;
}

void Renderer::Device::UploadTaken(const TextureState& texture) {
    if (_uploadRoomFor == &texture) _uploadRoom.Close();
}

void Renderer::Device::ReadBackAhead(TextureState& texture) {
    if (texture.gpu->pixelsCurrent) return;
    if (!texture.options.paintedAheadInBands || !PreparedAhead(texture)) {
        ReadPixels(*texture.gpu);
        return;
    }
    if (std::ranges::none_of(_readsAfterFrame, [&](const Texture& read) { return read.State() == &texture; }))
        _readsAfterFrame.push_back(*_preparedAhead);
}

// Once the frame is shown, the rasteriser has painted what it asked for and the bands before it, so the read waits for
// none: the first of those asked for is read, where the frame took no other step. A picture so comes a frame sooner
// than in a frame's own draw, which would wait for its last band's painting in the frame after the band's.
void Renderer::Device::ReadAfterFrame() {
    const std::uint64_t shown = _windowFrame - 1;
    const std::vector<Texture> asked = std::exchange(_readsAfterFrame, {});
    if (_stepAheadFrame == shown || _paintedWholeFrame == shown) return;
    for (const Texture& texture : asked) {
        TextureState* state = texture.State();
        if (!state || !state->gpu || state->gpu->pixelsCurrent || state->gpu->version != state->version) continue;
        if (ReadPixels(*state->gpu)) {
            _stepAheadFrame = shown;
            // As the frame left it.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
    }
}

}  // namespace qv
