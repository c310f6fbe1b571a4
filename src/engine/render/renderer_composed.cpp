// A frame's first layers composed by the processor: where a frame of the screen's begins with kept pictures laid at
// their own size, as a pan's layers and light are, a software rasteriser's general road would read and blend each of
// their pixels at 8 to 10 ns of processor time; laid over one another in memory they cost well under one, and the
// frame copies them as one picture.
#include <algorithm>
#include <variant>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/plain_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Run = DrawList::Run;
using Scissor = DrawList::Scissor;

// A kept picture that may be composed: one that its cache keeps in memory too, unmasked.
const TextureState* Composable(const Run& run) {
    const TextureState* texture = run.texture.State();
    if (!texture || !texture->options.keptInMemory || !std::holds_alternative<TargetSource>(texture->source) ||
        !texture->gpu || texture->gpu->cell || !texture->gpu->windowOrder) {
        return nullptr;
    }
    return run.stencil == DrawList::Stencil::Test && run.maskDepth == 0 ? texture : nullptr;
}

// What of the regions lies outside all of the holes.
std::vector<Scissor> Outside(std::span<const Scissor> regions, std::span<const Scissor> holes) {
    std::vector<Scissor> parts(regions.begin(), regions.end()), left;
    for (const Scissor& hole : holes) {
        left.clear();
        for (const Scissor& part : parts) AddOutside(part, hole, left);
        std::swap(left, parts);
    }
    return parts;
}

std::vector<Scissor> Moved(std::span<const Scissor> regions, int x, int y) {
    std::vector<Scissor> moved;
    for (const Scissor& region : regions)
        moved.push_back({region.left + x, region.bottom + y, region.right + x, region.top + y});
    return moved;
}

}  // namespace

// Rectangles of a picture in memory into a target kept in the window's order of rows, which are from the top there.
void UploadRows(const GpuTexture& target, const ComposedFrame& frame, std::span<const Scissor> regions) {
    glBindTexture(GL_TEXTURE_2D, target.name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, frame.width);
    for (const Scissor& region : regions) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, region.left, frame.height - (region.top - frame.bottom),
                        region.right - region.left, region.top - region.bottom, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                        frame.Row(region.top - 1) + static_cast<std::ptrdiff_t>(region.left) * 4);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

bool PaintsNothing(const DrawList& list, const Run& run) {
    for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; i += 3) {
        const auto& a = list.Vertices()[list.Indices()[i]];
        const auto& b = list.Vertices()[list.Indices()[i + 1]];
        const auto& c = list.Vertices()[list.Indices()[i + 2]];
        if ((b.x - a.x) * (c.y - a.y) != (b.y - a.y) * (c.x - a.x)) return false;
    }
    return true;
}

std::optional<Renderer::Device::Composed> Renderer::Device::ComposeFirst(const DrawList& list,
                                                                         std::span<const Scissor> regions) {
    if (!_windowOrder || regions.empty()) return std::nullopt;
    std::vector<ComposedLayer> layers;
    std::size_t runs = 0;
    for (const Run& run : list.Runs()) {
        const TextureState* texture = Composable(run);
        if (!texture) break;
        if (PaintsNothing(list, run)) {
            ++runs;
            continue;
        }
        const std::optional<Scissor> placed = ShownAtOwnSize(list, run);
        // The first covers all of the regions, opaque: what lies under it is never read.
        if (!placed ||
            (layers.empty() && (!texture->rows.IsOpaque() || !std::ranges::all_of(regions, [&](const Scissor& region) {
                 return Contains(Intersection(*placed, run.scissor), region);
             })))) {
            break;
        }
        if (!ReadPixels(*texture->gpu)) break;
        layers.push_back({&texture->gpu->pixels, placed->left, placed->bottom, run.scissor});
        ++runs;
    }
    // One alone is copied as it stands.
    if (layers.size() < 2) return std::nullopt;
    ComposingFrame();
    double area = 0;
    for (const ComposedLayer& layer : layers) {
        for (const Scissor& region : regions) area += static_cast<double>(Area(Intersection(region, layer.Shown())));
    }
    const double pixels = ComposeLayers(layers, regions, _composedFrame);
    return Composed{{&ComposedPicture(), 0, 0}, runs, area, pixels};
}

// Its rows from the top, as the window keeps them.
void Renderer::Device::UploadComposed(std::span<const Scissor> regions) {
    const Scissor bounds = BoundsOf(regions);
    glBindTexture(GL_TEXTURE_2D, _composedPictures[_composedTurn]->name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, _screenWidth);
    glTexSubImage2D(GL_TEXTURE_2D, 0, bounds.left, _screenHeight - bounds.top, bounds.right - bounds.left,
                    bounds.top - bounds.bottom, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                    _composedFrame.Row(bounds.top - 1) + static_cast<std::ptrdiff_t>(bounds.left) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

ComposedFrame& Renderer::Device::ComposingFrame() {
    _composedUnused = 0;
    if (_composedFrame.width != _screenWidth || _composedFrame.height != _screenHeight) {
        _composedFrame = {_screenWidth, _screenHeight, {}};
        if (_composedMemory.valid()) _composedFrame.bytes = WorkerPool::Shared().Await(_composedMemory);
        _composedFrame.bytes.resize(static_cast<std::size_t>(_screenWidth) * _screenHeight * 4);
    }
    return _composedFrame;
}

// The battle's scenery at each step of its light shafts: the layers' kept picture, with the shafts' plain triangles
// over it, which a software rasteriser paints at 9 to 10 ns of processor time a pixel, long and thin as they are.
// Painted in memory instead, where the target's last picture was painted so only where it changed. The frames paint
// the window's regions and a shake's moved picture from that memory, and copy from the texture only where little lies
// over the scenery: so the texture is brought up to date only where something reads it, 6 thousand of the 1.2 million
// pixels of a step at 1920x1080, where their upload took 0.84 ms of the game's thread at every step.
bool Renderer::Device::ComposeTarget(TextureState& texture) {
    GpuTexture& target = *texture.gpu;
    const DrawList& list = std::get<TargetSource>(texture.source).picture;
    if (!_windowOrder || !target.windowOrder || list.Runs().empty()) return false;
    const Run& first = list.Runs().front();
    const Scissor whole{0, 0, target.targetWidth, target.targetHeight};
    std::optional<std::vector<PlainTriangle>> triangles =
        Composable(first) ? PlainTriangles(list, 1, whole) : std::nullopt;
    if (!triangles) return false;
    FinishComposing();
    // A picture under it that is painted anew in this frame, as a pan's layers are once it ends with the bands laid
    // back over them, is painted first and read back in this frame, the read waiting for its painting: the rasteriser
    // would otherwise copy it and paint the shafts over it, at 9 to 10 ns of processor time a pixel.
    const std::optional<std::vector<Scissor>> unread = PrepareUnder(*first.texture.State());
    const TextureState* under = Composable(first);
    const std::optional<Scissor> placed =
        under && under->gpu->version == under->version ? ShownAtOwnSize(list, first) : std::nullopt;
    if (!placed || !under->rows.IsOpaque() || !Contains(Intersection(*placed, first.scissor), whole)) return false;
    if (!unread && !ReadPixels(*under->gpu, true)) return false;
    FinishComposed();
    ComposedTarget& kept = _composedTarget;
    // The memory holds another target's picture, whose texture catches up before it is painted over.
    if (const std::shared_ptr<GpuTexture> other = kept.target.lock(); other != texture.gpu) {
        if (other) CatchUpComposed(*other);
        kept.lagging.clear();
    }
    std::optional<std::vector<Scissor>> changed = kept.ChangedSince(texture, *under);
    if (kept.frame.width != whole.right || kept.frame.height != whole.top) {
        const auto bytes = static_cast<std::size_t>(whole.right) * whole.top * 4;
        kept.frame = {whole.right, whole.top, {}};
        if (kept.memory.valid()) kept.frame.bytes = WorkerPool::Shared().Await(kept.memory);
        if (kept.frame.bytes.size() != bytes) kept.frame.bytes = std::vector<std::uint8_t>(bytes);
        changed.reset();
    }
    kept = {std::move(kept.frame),   texture.gpu, under->gpu, texture.version, under->version, 0, {},
            std::move(kept.lagging), {}};
    const std::vector<Scissor> regions = changed ? std::move(*changed) : std::vector{whole};
    double painted = 0;
    if (unread) {
        // Where the layers' picture is as its memory holds it, the scenery is painted while the rasteriser paints the
        // rest of that picture, which the read waited for (1.6 to 1.9 ms at 1920x1080, the bands). Those rows are read
        // and the scenery's over them painted only once something reads either picture, or the window's draw has
        // prepared its other targets, which so fill the rest of that wait.
        const std::vector<Scissor> reread = Moved(*unread, placed->left, placed->bottom);
        const auto paint = [&](std::span<const Scissor> parts) {
            if (!parts.empty())
                painted += PaintOver(under->gpu->pixels, placed->left, placed->bottom, *triangles, parts, kept.frame);
        };
        // On the workers within a window's draw, beside the targets that its pass prepares after the scenery, as the
        // skill bar's at a fight's first pan: the first that reads the scenery or the layers waits for them.
        if (_composesAside) {
            PaintComposedAside(under->gpu, placed->left, placed->bottom, *triangles, Outside(regions, reread));
            HandOverComposedAside();
        } else {
            paint(Outside(regions, reread));
        }
        kept.rest = {under->gpu,   std::move(*unread), Within(regions, reread), std::move(*triangles),
                     placed->left, placed->bottom};
        if (!_composedRestWaits) FinishComposed();
    } else if (_composesAside) {
        PaintComposedAside(under->gpu, placed->left, placed->bottom, std::move(*triangles), regions);
    } else {
        painted = PaintOver(under->gpu->pixels, placed->left, placed->bottom, *triangles, regions, kept.frame);
    }
    kept.Lag(regions);
    if (this->painted) composedIntoTargets += painted;
    return true;
}

// The layers' picture under the scenery, painted anew if it has changed. Where it only changed within some regions
// of the picture that its memory holds, as where the bands are laid back over a pan's layers once it ends (half of
// their rows), those regions, which are then still to be read: the rasteriser is set painting them meanwhile.
std::optional<std::vector<Scissor>> Renderer::Device::PrepareUnder(TextureState& layers) {
    const std::shared_ptr<GpuTexture> gpu = layers.gpu;
    if (gpu->version == layers.version) return std::nullopt;
    std::optional<std::vector<Scissor>> changed =
        gpu->pixelsCurrent ? std::get<TargetSource>(layers.source).changes.Between(gpu->version, layers.version)
                           : std::nullopt;
    Prepare(layers);
    const auto bytes = static_cast<std::size_t>(layers.width) * layers.height * 4;
    if (!changed || layers.gpu != gpu || gpu->version != layers.version || gpu->pixelsMemory.valid() ||
        gpu->pixels.bytes.size() != bytes || gpu->pixels.width != layers.width || gpu->pixels.height != layers.height) {
        return std::nullopt;
    }
    glFlush();
    FenceLaidBands();
    return changed;
}

void Renderer::Device::FinishComposed() {
    const std::optional<ComposedTarget::Rest> rest = std::exchange(_composedTarget.rest, std::nullopt);
    if (!rest) return;
    ReadRegions(*rest->under, rest->unread);
    if (rest->over.empty()) return;
    const double painted =
        PaintOver(rest->under->pixels, rest->x, rest->y, rest->triangles, rest->over, _composedTarget.frame);
    if (this->painted) composedIntoTargets += painted;
}

void Renderer::Device::FinishComposedReading(const GpuTexture& picture) {
    const std::optional<ComposedTarget::Rest>& rest = _composedTarget.rest;
    if (rest && (rest->under.get() == &picture || _composedTarget.target.lock().get() == &picture)) FinishComposed();
}

// The regions of a target's picture read back into the memory that holds the rest of it as it is.
void Renderer::Device::ReadRegions(GpuTexture& target, std::span<const Scissor> regions) {
    CatchUpComposed(target);
    KeptPixels& pixels = target.pixels;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glPixelStorei(GL_PACK_ROW_LENGTH, pixels.width);
    for (const Scissor& within : Unbroken(regions)) {
        const Scissor region = Intersection(within, {0, 0, pixels.width, pixels.height});
        if (IsEmpty(region)) continue;
        glReadPixels(
            region.left, region.bottom, region.right - region.left, region.top - region.bottom, GL_BGRA_EXT,
            GL_UNSIGNED_BYTE,
            pixels.bytes.data() + (static_cast<std::ptrdiff_t>(region.bottom) * pixels.width + region.left) * 4);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    MeasureRuns(pixels, regions);
    target.pixelsCurrent = true;
}

void Renderer::Device::ComposedTarget::Lag(std::span<const Scissor> regions) {
    std::vector<Scissor> parts, left;
    for (const Scissor& region : regions) {
        parts.assign(1, region);
        for (const Scissor& lag : lagging) {
            left.clear();
            for (const Scissor& part : parts) AddOutside(part, lag, left);
            std::swap(parts, left);
        }
        lagging.insert(lagging.end(), parts.begin(), parts.end());
    }
    HoldPieces();
}

// Cut into many pieces, what lags is taken as the rectangle round it, which the memory holds whole.
void Renderer::Device::ComposedTarget::HoldPieces() {
    constexpr std::size_t kMostPieces = 64;
    if (lagging.size() > kMostPieces) lagging.assign(1, BoundsOf(lagging));
}

void Renderer::Device::CatchUpComposed(const GpuTexture& picture) {
    FinishComposingFor(picture);
    FinishComposedReading(picture);
    ComposedTarget& kept = _composedTarget;
    if (kept.lagging.empty() || kept.target.lock().get() != &picture) return;
    UploadRows(picture, kept.frame, Unbroken(kept.lagging));
    kept.lagging.clear();
}

void Renderer::Device::CatchUpComposed(const Base& base, std::span<const Scissor> regions) {
    FinishComposingFor(*base.picture);
    FinishComposedReading(*base.picture);
    ComposedTarget& kept = _composedTarget;
    if (kept.lagging.empty() || kept.target.lock().get() != base.picture) return;
    const std::vector<Scissor> read = Moved(regions, -base.x, -base.y);
    const std::vector<Scissor> caught = Within(kept.lagging, read);
    if (caught.empty()) return;
    UploadRows(*base.picture, kept.frame, Unbroken(caught));
    kept.lagging = Outside(kept.lagging, read);
    kept.HoldPieces();
}

void Renderer::Device::CatchUpComposedReadBy(const Batcher& batcher) {
    const std::shared_ptr<GpuTexture> lagging =
        _composedTarget.lagging.empty() ? nullptr : _composedTarget.target.lock();
    if (!lagging) return;
    for (const Batcher::Batch& batch : batcher.Batches()) {
        for (const TextureState* texture : batch.textures) {
            if (texture && texture->gpu == lagging) return CatchUpComposed(*lagging);
        }
    }
}

std::optional<std::vector<Scissor>> Renderer::Device::ComposedTarget::ChangedSince(const TextureState& texture,
                                                                                   const TextureState& layers) const {
    if (target.lock() != texture.gpu || under.lock() != layers.gpu || underVersion != layers.version)
        return std::nullopt;
    return std::get<TargetSource>(texture.source).changes.Between(version, texture.version);
}

// Its memory is taken beside the game's thread as the picture is painted, since new pages cost more than the read: 9 to
// 13 ms of the game's thread for a pan's layer, against 1.5 to 2.7 for the read into pages taken already. So is the
// memory that the pictures are composed in, before the first frame that composes, and room for the storage of another
// target of its size, as a pan's next layer's; and the memory of a target painted over it in memory, as the battle's
// scenery over its layers' picture, of the same size, before the first such target (6 ms of the game's thread).
void Renderer::Device::ReadAhead(GpuTexture& target) {
    const auto bytes = static_cast<std::size_t>(target.targetWidth) * target.targetHeight * 4;
    target.pixelsCurrent = false;
    MemoryForReadBack(target);
    RoomForNextTarget(target.targetWidth, target.targetHeight);
    if (_composedTarget.frame.bytes.empty() && !_composedTarget.memory.valid()) {
        _composedTarget.unused = 0;
        _composedTarget.memory = WorkerPool::Shared().Run([bytes] { return std::vector<std::uint8_t>(bytes); });
    }
    if (!_composedFrame.bytes.empty() || _composedMemory.valid()) return;
    const auto frame = static_cast<std::size_t>(_screenWidth) * _screenHeight * 4;
    _composedUnused = 0;
    _composedMemory = WorkerPool::Shared().Run([frame] { return std::vector<std::uint8_t>(frame); });
}

void Renderer::Device::ReadAgain(GpuTexture& target) {
    if (target.pixelsMemory.valid() ||
        target.pixels.bytes.size() != static_cast<std::size_t>(target.targetWidth) * target.targetHeight * 4) {
        return ReadAhead(target);
    }
    target.pixelsCurrent = false;
}

bool Renderer::Device::ReadPixels(GpuTexture& target, bool waiting) {
    FinishComposingFor(target);
    FinishComposedReading(target);
    if (target.pixelsCurrent || ReadRestOfUnderAhead(target)) return true;
    if (target.paintedFrame == _windowFrame && !waiting && !_readsPrepared) return false;
    CatchUpComposed(target);
    KeptPixels& pixels = target.pixels;
    pixels.width = target.targetWidth;
    pixels.height = target.targetHeight;
    if (target.pixelsMemory.valid()) pixels.bytes = WorkerPool::Shared().Await(target.pixelsMemory);
    pixels.bytes.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glReadPixels(0, 0, pixels.width, pixels.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels.bytes.data());
    MeasureRuns(pixels);
    target.pixelsCurrent = true;
    return true;
}

// A frame is shown once the rasteriser has painted it, so the next frame that composes most often finds the picture
// that the last one was copied from free, and takes it again: the other is made only where the last frame's copies are
// still being painted, which an upload into it would wait for. Made in the fight's second frame, it cost 0.7 to 2.8 ms
// of the game's thread, the rasteriser zeroing 8 MiB at 1920x1080.
GpuTexture& Renderer::Device::ComposedPicture() {
    if (!ComposedPictureFree()) _composedTurn ^= 1;
    _composedPictureFrame = _windowFrame;
    std::shared_ptr<GpuTexture>& picture = _composedPictures[_composedTurn];
    if (!picture || picture->targetWidth != _screenWidth || picture->targetHeight != _screenHeight) {
        targetsDropped = targetsDropped || picture;
        picture = NewTexture({.smooth = false});
        picture->windowOrder = true;
        MakeTarget(*picture, _screenWidth, _screenHeight);
        // The frames after the first that composes grow the heap, their lists and passes and the pictures' levels
        // that memory holds for the first time: 500 to 1,200 pages in a fight's second frame at 1920x1080. They take
        // the room made for another target of this size, which a worker faults in, where none comes first.
        if (!_composedPictures[_composedTurn ^ 1]) RoomForNextTarget(_screenWidth, _screenHeight);
    }
    return *picture;
}

bool Renderer::Device::ComposedPictureFree() {
    if (!_composedPictures[_composedTurn] || !_composedCopied || _composedPictureFrame == _windowFrame) return false;
    const GLenum waited = glClientWaitSync(_composedCopied, 0, 0);
    return waited == GL_ALREADY_SIGNALED || waited == GL_CONDITION_SATISFIED;
}

// As a frame that composed ends: once its copies from the picture are painted, the next frame may upload into it.
void Renderer::Device::FenceComposedCopies() {
    ForgetComposedCopies();
    _composedCopied = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void Renderer::Device::ForgetComposedCopies() {
    if (_composedCopied) glDeleteSync(_composedCopied);
    _composedCopied = nullptr;
}

// Pans come a few seconds apart, so the pictures and the memory they are composed in are kept for a second of frames
// that compose nothing.
void Renderer::Device::LetComposedGo() {
    if (_composedPictureFrame + 1 == _windowFrame && _composedPictures[_composedTurn]) FenceComposedCopies();
    constexpr int kUnusedFramesKeeping = 60;
    // A shaft steps ten times a second, but stands still while the layers pan.
    constexpr int kUnusedFramesKeepingTarget = 180;
    if ((!_composedTarget.frame.bytes.empty() || _composedTarget.memory.valid()) &&
        ++_composedTarget.unused > kUnusedFramesKeepingTarget) {
        FinishComposing();
        FinishComposed();
        if (const std::shared_ptr<GpuTexture> target = _composedTarget.target.lock()) CatchUpComposed(*target);
        _composedTarget = {};
    }
    if ((_composedFrame.bytes.empty() && !_composedMemory.valid()) || ++_composedUnused <= kUnusedFramesKeeping) return;
    _composedFrame = {};
    _composedMemory = {};
    targetsDropped = true;
    for (std::shared_ptr<GpuTexture>& picture : _composedPictures) picture.reset();
    ForgetComposedCopies();
}

}  // namespace qv
