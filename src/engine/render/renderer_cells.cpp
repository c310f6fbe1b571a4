// Render targets that are cells of an atlas, painted together with the others of their atlas that changed.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/picture_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"
#include "engine/render/texel_scale.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

Scissor Moved(const Scissor& pixels, int dx, int dy) {
    return {pixels.left + dx, pixels.bottom + dy, pixels.right + dx, pixels.top + dy};
}

// Of a target's pixels, those that its picture, once measured, may paint.
Scissor PaintedPart(const TextureState& target, bool blank) {
    const RowCoverage& rows = target.rows;
    if (blank) return {0, 0, 0, 0};
    if (rows.height == 0) return {0, 0, target.width, target.height};
    return {rows.clearLeft, rows.clearBelow, target.width - rows.clearRight, target.height - rows.clearAbove};
}

// Corners within this many pixels of the origin, as the processor paints them.
constexpr float kFarthest = 1 << 20;

bool Untinted(const DrawList::PackedVertex& corner) {
    return corner.color == std::array<std::uint8_t, 4>{255, 255, 255, 255} && corner.sharpness == 0 &&
           std::abs(corner.x) <= kFarthest && std::abs(corner.y) <= kFarthest;
}

// Of the levels that a file's picture's texture holds, the one that the pass reads for each triangle of the run,
// bilinear and clamped, untinted and unmasked, added to `levels`: the one that its draw reads alone (`alone`, as kept,
// where it reads one), or else the one that the shader's bias picks. False where the run reads otherwise.
bool AddLevelsOfRun(const DrawList& list, const DrawList::Run& run, std::optional<int> alone,
                    std::vector<int>& levels) {
    const TextureState* texture = run.texture.State();
    if (!texture || !std::holds_alternative<FileSource>(texture->source) || !texture->options.smooth ||
        texture->options.repeat || !texture->gpu || NeedsUpload(*texture) || texture->gpu->part ||
        run.stencil != DrawList::Stencil::Test || run.maskDepth != 0) {
        return false;
    }
    const GpuTexture& gpu = *texture->gpu;
    const auto width = static_cast<float>(texture->width), height = static_cast<float>(texture->height);
    const auto& vertices = list.Vertices();
    for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
        const auto& a = vertices[list.Indices()[i]];
        const auto& b = vertices[list.Indices()[i + 1]];
        const auto& c = vertices[list.Indices()[i + 2]];
        if (!Untinted(a) || !Untinted(b) || !Untinted(c)) return false;
        const float squared = SquaredTexelsPerPixel(a, b, c, width, height);
        if (!(squared == squared)) return false;
        const bool mipmaps = gpu.mipmapped && gpu.levels > 1 && squared != 0;
        levels.push_back(alone ? *alone
                         : mipmaps
                             ? std::clamp(BiasedLevel(squared, kLastMipmap) - gpu.skippedLevels, 0, gpu.levels - 1)
                             : 0);
    }
    return true;
}

// A band of a pass painted in memory holds at least so many of its regions' pixels, about a tenth of a millisecond's
// work, which pays for handing it to a worker. The fight's every frame paints a pass, about 0.8 ms on the game's
// thread alone: in bands on the workers, parted by where the figures' parts lie, it takes less than half that by
// the wall clock, for some more processor time.
constexpr long long kBandPixels = 8 << 10;
constexpr int kMostBands = 8;

int BandsToPaint(std::span<const Scissor> regions) {
    long long area = 0;
    for (const Scissor& region : regions) area += Area(region);
    return static_cast<int>(std::clamp<long long>(area / kBandPixels, 1, kMostBands));
}

}  // namespace

// A level's sides as the texture holds it.
std::pair<int, int> Renderer::Device::HeldSides(const TextureState& texture, int level) {
    const GpuTexture& gpu = *texture.gpu;
    int width = texture.width, height = texture.height;
    for (int halved = 0; halved < gpu.skippedLevels + level; ++halved) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    // A part of the picture is as large as the texture holds it.
    if (gpu.part) {
        glBindTexture(GL_TEXTURE_2D, gpu.name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    }
    return {width, height};
}

// Found by the texture's address, without taking a share of it for every triangle: one let go since leaves a level
// that another texture made where it lay takes over, read anew; so does a level whose sides changed, though it would
// hold as many texels. None where it is to be read anew.
Renderer::Device::HeldLevel* Renderer::Device::HeldAsItIs(const GpuTexture& gpu, int level, std::pair<int, int> sides) {
    const auto held =
        std::ranges::find_if(_heldTexels, [&](const HeldLevel& h) { return h.level == level && h.address == &gpu; });
    if (held == _heldTexels.end() || held->texture.expired() || held->skipped != gpu.skippedLevels ||
        std::pair(held->width, held->height) != sides) {
        return nullptr;
    }
    return &*held;
}

// A level that a texture holds, read back once into memory.
PictureTexels Renderer::Device::HeldTexels(const TextureState& texture, int level) {
    const std::shared_ptr<GpuTexture>& gpu = texture.gpu;
    const auto [width, height] = HeldSides(texture, level);
    HeldLevel* held = HeldAsItIs(*gpu, level, {width, height});
    if (!held) {
        auto found = std::ranges::find_if(
            _heldTexels, [&](const HeldLevel& h) { return h.level == level && h.address == gpu.get(); });
        if (found == _heldTexels.end())
            found = _heldTexels.insert(_heldTexels.end(), {gpu, gpu.get(), 0, level, 0, 0, {}, _windowFrame});
        held = &*found;
        held->texture = gpu;
        const auto bytes = static_cast<std::size_t>(width) * height * 4;
        // Bound for reading alone: a software rasteriser takes a picture bound to be drawn into for one that its
        // queued scenes paint, and the read would wait for all of them, though none paints the pictures read here.
        GLint bound = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
        GLuint reading = 0;
        glGenFramebuffers(1, &reading);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, reading);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu->name, level);
        held->rgba.assign(bytes, 0);
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, held->rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
        glDeleteFramebuffers(1, &reading);
        held->skipped = gpu->skippedLevels;
        held->width = width;
        held->height = height;
        held->light = LightOf({width, height, held->rgba});
    }
    held->readFrame = _windowFrame;
    return {.width = width, .height = height, .rgba = held->rgba, .light = held->light};
}

void Renderer::Device::LetHeldLevelsGo() {
    std::erase_if(_heldTexels, [&](const HeldLevel& held) {
        return held.texture.expired() || _windowFrame - held.readFrame > kUnreadFramesHolding;
    });
}

// Of each triangle of the runs, the level that the rasteriser's pass would read, sorted into its draw calls; none
// where one is read otherwise.
std::optional<std::vector<int>> Renderer::Device::LevelsOfTriangles(const DrawList& pictures) {
    _batcher.Sort(pictures);
    const std::vector<std::size_t> batches = _batcher.BatchesOfRuns(pictures);
    std::vector<int> levels;
    for (std::size_t r = 0; r < pictures.Runs().size(); ++r) {
        const DrawList::Run& run = pictures.Runs()[r];
        const TextureState* texture = run.texture.State();
        UploadIfWaiting(texture);
        if (!texture || !texture->gpu) return std::nullopt;
        std::optional<int> alone;
        if (batches[r] < _batcher.Batches().size()) {
            const Batcher::Batch& batch = _batcher.Batches()[batches[r]];
            const auto slot = std::ranges::find(batch.textures, texture) - batch.textures.begin();
            alone = LevelAlone(texture, batch, static_cast<int>(slot));
        }
        if (!AddLevelsOfRun(pictures, run, alone, levels)) return std::nullopt;
    }
    return levels;
}

// Whether memory holds the atlas's picture at its size but for what the rasteriser painted into it since.
bool Renderer::Device::CellsStaleIn(const GpuTexture& atlas) const {
    return _cellsStaleFor.lock().get() == &atlas && _cellsPainted.width == atlas.targetWidth &&
           _cellsPainted.height == atlas.targetHeight;
}

// The memory that holds an atlas's picture, at its size.
ComposedFrame& Renderer::Device::CellsFrame(const GpuTexture& atlas) {
    ComposedFrame& frame = _cellsPainted;
    if (frame.width == atlas.targetWidth && frame.height == atlas.targetHeight) return frame;
    const auto bytes = static_cast<std::size_t>(atlas.targetWidth) * atlas.targetHeight * 4;
    std::vector<std::uint8_t> memory;
    if (_cellsMemory.valid()) memory = WorkerPool::Shared().Await(_cellsMemory);
    if (memory.size() != bytes) memory = std::vector<std::uint8_t>(bytes);
    // The last size's goes beside the game's thread too, as the kernel takes its pages back.
    WorkerPool::Shared().Run([last = std::move(frame.bytes)] {});
    frame = {atlas.targetWidth, atlas.targetHeight, std::move(memory)};
    return frame;
}

// A software rasteriser wakes all its threads for a pass into a target, which costs three to four times what as many
// pixels cost in the window; a figure's parts painted here cost a few nanoseconds a pixel.
bool Renderer::Device::PaintCellsInMemory(GpuTexture& atlas, const DrawList& pictures,
                                          std::span<const DrawList::Scissor> regions) {
    if (!atlas.windowOrder) return false;
    const std::optional<std::vector<int>> levels = LevelsOfTriangles(pictures);
    if (!levels) return false;
    const bool stale = CellsStaleIn(atlas);
    ComposedFrame& frame = CellsFrame(atlas);
    // The rest of the atlas as the rasteriser painted it, so that memory holds it whole for the passes that read it:
    // where memory held it before the rasteriser's passes since, only what those painted (a pan's last frame paints
    // its changed cells so, and the whole atlas read back after it took 0.37 to 0.5 ms at 1920x1080).
    const bool whole = regions.size() == 1 && regions.front() == Scissor{0, 0, frame.width, frame.height};
    if (!whole && stale) {
        ReadBack(atlas, frame, Unbroken(_cellsStale));
    } else if (!whole && _cellsHeldFor.lock().get() != &atlas) {
        ReadBack(atlas, frame);
    }
    // Read back only for runs that the regions reach. The pictures count as drawn, as the rasteriser's pass counts
    // them: a new screen whose figures were painted here alone let them go once it settled, and read them again in
    // the frame after (five parts of a figure, 1.0 to 1.3 ms of the second fight's frame 60).
    std::vector<PictureTexels> texels;
    for (const DrawList::Run& run : pictures.Runs()) {
        budget.NoteDrawn(*run.texture.State());
        const bool reached =
            std::ranges::any_of(regions, [&](const Scissor& region) { return Overlap(region, run.scissor); });
        for (std::uint32_t i = 0; i < run.indexCount / 3; ++i) {
            const int level = (*levels)[texels.size()];
            texels.push_back(reached ? HeldTexels(*run.texture.State(), level) : PictureTexels{});
        }
    }
    const double painted = PaintPictureRuns(pictures, texels, frame, regions, BandsToPaint(regions));
    UploadRows(atlas, frame, regions);
    if (this->painted) composedIntoTargets += painted;
    return true;
}

// An atlas grows as a wave's figures come in, in a pan's last frame, and the pass that first paints its cells in memory
// at the new size comes a frame or two later: zeroed there, the new memory cost that frame 3 to 4 ms of the game's
// thread at 1920x1080 (1,032 by 1,158 pixels), most of it the kernel's fresh pages.
void Renderer::Device::TakeCellsMemoryAhead(const GpuTexture& atlas) {
    const auto bytes = static_cast<std::size_t>(atlas.targetWidth) * atlas.targetHeight * 4;
    // Only where the last one was painted in memory, or a screen's first is kept in the window's order, as one that
    // memory paints: an atlas that is not would hold it for nothing.
    if ((_cellsPainted.bytes.empty() && !atlas.windowOrder) || _cellsPainted.bytes.size() == bytes) return;
    _cellsMemory = WorkerPool::Shared().Run([bytes] { return std::vector<std::uint8_t>(bytes); });
}

// The atlas grows in that same frame, and its new storage, mapped afresh, the rasteriser zeroes on the game's thread, a
// page at a time: 3 to 5 ms at that size. Taken from the heap instead, its pages are faulted in many at once on a
// worker while it zeroes them. A new screen's first atlas is made while the room made for the screen is open, as
// before.
void Renderer::Device::MakeAtlasStorage(GpuTexture& atlas, int width, int height) {
    if (_room.IsOpen()) return atlas.MakeTarget(width, height);
    HeapRoom room;
    const std::size_t bytes = HeapRoom::TargetBytes(width, height);
    room.Make(std::span(&bytes, 1));
    const HeapRoom::Taking taking(&room);
    atlas.MakeTarget(width, height);
}

// A target of an atlas's waits to be painted with the others that changed. A cell taken anew is cleared whole, with the
// clear texels round it, since it may have been another's.
void Renderer::Device::PrepareCell(TextureState& texture, TargetSource& target) {
    AtlasCell& cell = *target.cell;
    AtlasState& atlas = cell.Atlas();
    if (!atlas.gpu || atlas.gpu->context.expired() || atlas.gpu->targetHeight < atlas.height) {
        targetsDropped = targetsDropped || atlas.gpu;
        atlas.gpu = NewTexture({.smooth = atlas.smooth});
        atlas.gpu->windowOrder = _windowOrder;
        MakeAtlasStorage(*atlas.gpu, atlas.width, std::max(atlas.height, 1));
        TakeCellsMemoryAhead(*atlas.gpu);
    }
    if (!texture.gpu || texture.gpu->storage != atlas.gpu) {
        texture.gpu = GpuTexture::CellOf(atlas.gpu, cell.Pixels());
        cell.painted = cell.Room();
    } else if (texture.gpu->version == texture.version) {
        return;
    }
    if (std::ranges::find(_cells, &texture) == _cells.end()) _cells.push_back(&texture);
}

// Those of one atlas in one pass, each region where a picture reached before or reaches now. A new picture of the
// atlas is cleared whole first.
void Renderer::Device::PaintCells() {
    while (!_cells.empty()) {
        AtlasState& atlas = std::get<TargetSource>(_cells.front()->source).cell->Atlas();
        DrawList pictures;
        std::vector<Scissor> regions;
        std::vector<TextureState*> painted;
        for (auto it = _cells.begin(); it != _cells.end();) {
            TextureState& texture = **it;
            auto& target = std::get<TargetSource>(texture.source);
            AtlasCell& cell = *target.cell;
            if (&cell.Atlas() != &atlas) {
                ++it;
                continue;
            }
            const Scissor pixels = cell.Pixels();
            // The atlas may have grown since it was prepared.
            if (texture.gpu->storage != atlas.gpu) texture.gpu = GpuTexture::CellOf(atlas.gpu, pixels);
            texture.rows = PaintedRows(target.picture, texture.width, texture.height);
            const Scissor reach = Moved(PaintedPart(texture, target.picture.IsEmpty()), pixels.left, pixels.bottom);
            const std::array both{cell.painted, reach};
            if (const Scissor region = BoundsOf(both); !IsEmpty(region)) regions.push_back(region);
            cell.painted = reach;
            // Unclipped, the cells' pictures share draw calls.
            const bool within = target.picture.LiesWithin(texture.width, texture.height);
            pictures.AddMoved(target.picture, pixels.left, pixels.bottom,
                              within ? std::nullopt : std::optional(pixels));
            texture.gpu->version = texture.version;
            painted.push_back(&texture);
            it = _cells.erase(it);
        }
        GpuTexture& storage = *atlas.gpu;
        const Scissor whole{0, 0, storage.targetWidth, storage.targetHeight};
        if (std::exchange(storage.version, 1) == 0) regions.assign(1, whole);
        if (!regions.empty() && !PaintCellsInMemory(storage, pictures, regions)) {
            Draw(pictures, {&storage, whole.right, whole.top, 0, regions});
            if (_cellsHeldFor.lock() == atlas.gpu) {
                _cellsHeldFor.reset();
                _cellsStaleFor = atlas.gpu;
                _cellsStale.clear();
            }
            if (_cellsStaleFor.lock() == atlas.gpu)
                _cellsStale.insert(_cellsStale.end(), regions.begin(), regions.end());
        } else if (!regions.empty()) {
            _cellsHeldFor = atlas.gpu;
            _cellsStaleFor.reset();
            _cellsStale.clear();
        }
        // What a picture hides is known only once the pictures that it shows are painted, in this same pass.
        for (TextureState* texture : painted) {
            texture->rows =
                PaintedRows(std::get<TargetSource>(texture->source).picture, texture->width, texture->height);
        }
    }
}

}  // namespace qv
