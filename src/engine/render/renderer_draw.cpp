// The draw of a list into a surface: its textures prepared, what shows nothing left out, the state of each batch, the
// streams of its corners and the draw calls.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "base/scope_exit.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Batch = Batcher::Batch;
using Run = DrawList::Run;
using Stencil = DrawList::Stencil;
using Scissor = DrawList::Scissor;

// How a cell's coordinates reach its pixels in the atlas, as the atlas is kept.
std::array<float, 4> CellWindow(const GpuTexture& cell) {
    const auto width = static_cast<float>(cell.storage->targetWidth);
    const auto height = static_cast<float>(cell.storage->targetHeight);
    const Texels& pixels = *cell.cell;
    const float across = static_cast<float>(pixels.right - pixels.left) / width;
    const float up = static_cast<float>(pixels.top - pixels.bottom) / height;
    const float left = static_cast<float>(pixels.left) / width, bottom = static_cast<float>(pixels.bottom) / height;
    return cell.windowOrder ? std::array{across, -up, left, 1 - bottom} : std::array{across, up, left, bottom};
}

void SetScissor(const Scissor& clip, const Scissor& region, const Surface& surface) {
    const int left = std::max(clip.left, region.left);
    const int bottom = std::max(clip.bottom, region.bottom);
    const int top = std::max(std::min(clip.top, region.top), bottom);
    glScissor(left - surface.x, bottom - surface.y, std::max(std::min(clip.right, region.right) - left, 0),
              top - bottom);
}

GLuint FramebufferOf(const Surface& surface) { return surface.target ? surface.target->framebuffer : 0; }

void Bind(const Surface& surface) {
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(surface));
    glViewport(-surface.x, -surface.y, surface.width, surface.height);
    glEnable(GL_SCISSOR_TEST);
}

void Clear(const Surface& surface, const Scissor& region, bool keepColour) {
    SetScissor({}, region, surface);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, surface.clearAlpha);
    glClear(keepColour ? GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CopyBase(const Base& base, const Surface& surface, std::span<const Scissor> regions) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, base.picture->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FramebufferOf(surface));
    glDisable(GL_SCISSOR_TEST);
    // Between two pictures kept in the same order, the rows are copied as they stand.
    for (const Scissor& region : regions) {
        glBlitFramebuffer(region.left - base.x, region.bottom - base.y, region.right - base.x, region.top - base.y,
                          region.left - surface.x, region.bottom - surface.y, region.right - surface.x,
                          region.top - surface.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

// What the render targets that the list shows and that have no storage yet take, each once.
std::vector<std::size_t> FreshTargetBytes(const DrawList& list) {
    std::vector<const TextureState*> fresh;
    for (const Run& run : list.Runs()) {
        const TextureState* texture = run.texture.State();
        if (texture && std::holds_alternative<TargetSource>(texture->source) &&
            !std::get<TargetSource>(texture->source).cell && NeedsUpload(*texture) &&
            std::ranges::find(fresh, texture) == fresh.end()) {
            fresh.push_back(texture);
        }
    }
    std::vector<std::size_t> bytes;
    for (const TextureState* texture : fresh)
        bytes.push_back(HeapRoom::PictureBytes(texture->width, texture->height, 1));
    return bytes;
}

// Only what a mask cuts reads the stencil.
bool Masks(const DrawList& list) {
    return std::ranges::any_of(list.Runs(),
                               [](const Run& run) { return run.stencil == Stencil::Test && run.maskDepth > 0; });
}

// A target has a stencil while what is drawn into it masks. A whole picture gives it up once painted, and a target
// repainted in regions after a second of frames in a row that mask nothing. Its contents are never kept from one draw
// to the next: every mask takes back what it adds, and the stencil is cleared where masks are drawn.
void FitStencil(GpuTexture& target, const DrawList& list) {
    constexpr int kUnmaskedDrawsKeeping = 60;
    if (Masks(list)) {
        target.KeepStencil(true);
    } else if (target.stencil && ++target.unmaskedDraws >= kUnmaskedDrawsKeeping) {
        target.KeepStencil(false);
    }
}

// A first picture copied instead of painted, and the part of the surface that it shows.
struct CopiedPicture {
    Base base;
    Scissor shown;
};

// The first run, when all that it does is show an opaque render target pixel for pixel over some of the regions, as
// the kept picture of a shaken backdrop does: a software rasteriser copies it for a twentieth of what painting it
// costs. Where the regions reach beyond it, it paints nothing.
std::optional<CopiedPicture> CopiedFirst(const DrawList& list, std::span<const Scissor> regions) {
    if (list.IsEmpty()) return std::nullopt;
    const Run& run = list.Runs().front();
    const TextureState* texture = run.texture.State();
    if (!HidesWhatLiesUnder(run) || !texture || !texture->rows.IsOpaque()) return std::nullopt;
    const std::optional<Scissor> placed = ShownAtOwnSize(list, run);
    if (!placed) return std::nullopt;
    const Scissor shown = Intersection(*placed, run.scissor);
    if (std::ranges::none_of(regions, [&](const Scissor& region) { return Overlap(shown, region); }))
        return std::nullopt;
    return CopiedPicture{{texture->gpu.get(), placed->left, placed->bottom}, shown};
}

// The regions' parts that a copied first picture shows, and those beyond it, which are cleared instead.
void SplitAt(const Scissor& shown, std::span<const Scissor> regions, std::vector<Scissor>& inside,
             std::vector<Scissor>& outside) {
    for (const Scissor& region : regions) {
        if (const Scissor part = Intersection(region, shown); !IsEmpty(part)) inside.push_back(part);
        AddOutside(region, shown, outside);
    }
}

// Whether some batch reads a render target.
bool ReadsTargets(const Batcher& batcher) {
    return std::ranges::any_of(batcher.Batches(), [](const Batch& batch) {
        return std::ranges::any_of(batch.textures, [](const TextureState* texture) {
            return texture && std::holds_alternative<TargetSource>(texture->source);
        });
    });
}

// Where masks and what they mask are drawn, which alone read the stencil; none when there are none.
Scissor MaskedReach(std::span<const RegionBatches::Piece> pieces, const Batcher& batcher) {
    Scissor reach{0, 0, 0, 0};
    for (const RegionBatches::Piece& piece : pieces) {
        const Batch& batch = batcher.Batches()[piece.batch];
        if (batch.state->stencil == Stencil::Test && batch.state->maskDepth == 0) continue;
        const Scissor drawn = Intersection(batch.reach, batch.state->scissor);
        if (!IsEmpty(drawn)) reach = IsEmpty(reach) ? drawn : Union(reach, drawn);
    }
    return reach;
}

void ApplyState(const Batch& batch, const Scissor& region, const Surface& surface) {
    const Run& run = *batch.state;
    SetScissor(run.scissor, region, surface);
    if (batch.blended) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    const GLboolean paints = run.stencil == Stencil::Test;
    glColorMask(paints, paints, paints, paints);
    if (paints && run.maskDepth == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, run.maskDepth, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, paints ? GL_KEEP : run.stencil == Stencil::Raise ? GL_INCR : GL_DECR);
}

}  // namespace

std::optional<Scissor> ShownAtOwnSize(const DrawList& list, const Run& run) {
    const TextureState* texture = run.texture.State();
    if (run.indexCount != 6 || !texture || !std::holds_alternative<TargetSource>(texture->source) || !texture->gpu ||
        texture->gpu->cell) {
        return std::nullopt;
    }
    const auto corners = QuadAt(list, run.firstIndex);
    if (!corners) return std::nullopt;
    const auto& [p, q, r, t] = *corners;
    // Corners round the edge from the bottom left, as MakeQuad makes them, the whole picture at its own size.
    const auto at = [](const DrawList::PackedVertex& c, float x, float y, float u, float w) {
        return c.x == x && c.y == y && c.u == u && c.v == w &&
               c.color == std::array<std::uint8_t, 4>{255, 255, 255, 255};
    };
    const float left = p.x, bottom = p.y, right = left + static_cast<float>(texture->width),
                top = bottom + static_cast<float>(texture->height);
    if (left != std::floor(left) || bottom != std::floor(bottom) || !at(p, left, bottom, 0, 0) ||
        !at(q, left, top, 0, 1) || !at(r, right, top, 1, 1) || !at(t, right, bottom, 1, 0)) {
        return std::nullopt;
    }
    return Scissor{static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right), static_cast<int>(top)};
}

std::array<float, 4> PartWindow(const GpuTexture* picture) {
    return picture && picture->windowOrder ? std::array<float, 4>{1, -1, 0, 1} : std::array<float, 4>{1, 1, 0, 0};
}

std::array<float, 4> PartWindow(const TextureState* texture) {
    const GpuTexture* gpu = texture ? texture->gpu.get() : nullptr;
    if (gpu && gpu->cell) return CellWindow(*gpu);
    const std::optional<Texels>& part = gpu ? gpu->part : std::nullopt;
    if (!part) return PartWindow(gpu);
    const auto width = static_cast<float>(part->right - part->left);
    const auto height = static_cast<float>(part->top - part->bottom);
    return {static_cast<float>(texture->width) / width, static_cast<float>(texture->height) / height,
            -static_cast<float>(part->left) / width, -static_cast<float>(part->bottom) / height};
}

// The level of the texture as kept that every member of the batch reads through the mipmaps, which it then reads
// alone, for a quarter less; or none.
std::optional<int> LevelAlone(const TextureState* texture, const Batcher::Batch& batch, int slot) {
    if (!texture || !texture->options.smooth || batch.levels[slot] == Batcher::kThroughMipmaps) return std::nullopt;
    const GpuTexture& gpu = *texture->gpu;
    const int level = batch.levels[slot] - gpu.skippedLevels;
    return level >= 0 && level < gpu.levels ? std::optional(level) : std::nullopt;
}

namespace {

// The level that the bound texture's draws read first: the one read alone, or the largest.
void ReadFrom(GpuTexture& texture, int level) {
    if (texture.baseLevel == level) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, level);
    texture.baseLevel = level;
}

// A picture of the halo's falloff alone, which the falloff program works out.
bool WorkedOut(const TextureState* texture) { return texture && std::ranges::equal(texture->falloff, HaloFalloff()); }

}  // namespace

// Where a draw reads one level alone, it need not choose between them; where each pixel's centre falls on a texel's,
// as in a picture shown at its own size on whole pixels, it need not blend four of them either.
GLuint Renderer::Device::SamplerFor(const TextureState* texture, const Batch& batch, int slot) const {
    const std::optional<int> level = LevelAlone(texture, batch, slot);
    if (!level) return 0;
    const int repeat = texture->options.repeat ? 1 : 0;
    const GpuTexture& gpu = *texture->gpu;
    const bool square = (batch.squareSlots >> slot & 1) != 0 && gpu.skippedLevels == 0 && !gpu.cell && *level == 0;
    return square ? _squarePixels[repeat] : _largestOnly[repeat];
}

const GpuProgram& Renderer::Device::ProgramFor(const Batch& batch) const {
    if (batch.state->stencil != Stencil::Test) return _mask;
    if (batch.textures.size() != 1) return _paint;
    const TextureState* texture = batch.textures.front();
    return !texture ? _plain : WorkedOut(texture) ? _falloff : _paint;
}

void Renderer::Device::Draw(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep) {
    {
        if (_drawDepth == 0) _composesAside = true;
        ++_drawDepth;
        const ScopeExit left([this] { --_drawDepth; });
        DrawOne(list, surface, blurStep);
    }
    if (_drawDepth > 0) return;
    _composesAside = false;
    FinishComposing();
    FinishComposed();
    UploadRest();
    _room.Close();
    _roomForNewScreen = false;
}

void Renderer::Device::DrawOne(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep) {
    // Made room for first, they are faulted in while the pictures are decoded.
    if (_roomForNewScreen) _room.Make(FreshTargetBytes(list));
    if (surface.target) CatchUpComposed(*surface.target);
    LoadFiles(list, surface.width, surface.height);
    // What a target painted in memory waits for is finished once read, or once the others are prepared.
    if (_drawDepth == 1) _composedRestWaits = _composedAsideHeld = true;
    const int passesBefore = _targetPasses;
    // Render targets draw lists of their own, so they go before any state is set for this one.
    for (const Run& run : list.Runs()) {
        if (!run.texture) continue;
        TextureState& texture = *run.texture.State();
        if (texture.options.paintedAheadInBands && PaintsNothing(list, run)) {
            PrepareAhead(run.texture);
        } else {
            Prepare(texture);
        }
    }
    if (_drawDepth == 1) ReadLaidBandsIfPainted();
    PaintCells();
    if (_drawDepth == 1) HandOverComposedAside();
    const Scissor whole{0, 0, surface.width, surface.height};
    const std::span<const Scissor> regions = surface.regions.empty() ? std::span(&whole, 1) : surface.regions;
    // What nothing shows is left out, the parts of pictures that paint nothing and of what an opaque picture hides.
    // First pictures that are copied or composed instead are left out too. Masks drawn apart from a window without a
    // stencil paint the list there again.
    const bool overHeld = surface.overHeld && surface.base.picture && !blurStep && _drawDepth == 1;
    const bool composes = _drawDepth == 1 && surface.target == _screen.get() && !blurStep && !surface.filled &&
                          !overHeld && (surface.target || windowStencil || !Masks(list));
    const std::optional<Composed> composed = composes ? ComposeFirst(list, regions) : std::nullopt;
    if (composed) HandOverPrepared(passesBefore);
    const std::optional<CopiedPicture> copied = composed
                                                    ? std::optional(CopiedPicture{composed->picture, BoundsOf(regions)})
                                                : blurStep || surface.filled || overHeld ? std::nullopt
                                                                                         : CopiedFirst(list, regions);
    std::vector<Scissor> inside, outside;
    if (copied) SplitAt(copied->shown, regions, inside, outside);
    const DrawList& drawn = _hidden.LeaveOut(list, composed ? composed->runs
                                                   : copied ? 1
                                                            : 0)
                                ? _hidden.Visible()
                                : list;
    const bool window = _countsHidden && _drawDepth == 1;
    if (window && painted) CountLeftOut(list, drawn, regions, AreaOf(inside), composed);
    // A window without a stencil takes its masked parts apart, and the rest is painted into it a level deeper: the
    // window's all the same, counted once above.
    const bool intoWindow = surface.target == _screen.get();
    if (!window && !intoWindow && painted) paintedIntoTargets += MovingPixels(drawn, regions, {}).moving;
    if (!list.IsEmpty()) _batcher.Sort(drawn);
    if (!list.IsEmpty()) CatchUpComposedReadBy(_batcher);
    // A first picture held in memory takes the runs over it that memory holds, region by region.
    const bool paintsFirst = _drawDepth == 1 && (surface.target || windowStencil || !Masks(list));
    const std::optional<PaintedFirst> first =
        composed                             ? LayOverComposed(drawn, inside, window)
        : copied && !blurStep && paintsFirst ? PaintFirstInMemory(drawn, surface, copied->base, inside, outside, window)
        : overHeld && paintsFirst            ? PaintFirstInMemory(drawn, surface, surface.base, regions, {}, window)
                                             : std::nullopt;
    if (_moved && surface.target == _moved.get()) NoteMovedStale(first, regions, drawn);
    if (!list.IsEmpty()) {
        if (first) {
            _pieces.Sort(drawn, _batcher, first->regions, first->firstRuns, first->runOfVertex);
        } else {
            _pieces.Sort(drawn, _batcher, regions);
        }
    }
    std::span<const RegionBatches::Piece> pieces =
        list.IsEmpty() ? std::span<const RegionBatches::Piece>() : std::span(_pieces.Pieces());
    if (!surface.target && !windowStencil && DrawMaskedApart(list, surface, regions, MaskedReach(pieces, _batcher)))
        return;
    if (surface.target) FitStencil(*surface.target, list);
    const std::optional<Base> base = copied                 ? std::optional(copied->base)
                                     : surface.base.picture ? std::optional(surface.base)
                                                            : std::nullopt;
    if (first) {
        if (!first->asBefore.empty()) CopyInto(*base, surface, first->asBefore);
    } else if (base) {
        CopyInto(*base, surface, copied ? std::span<const Scissor>(inside) : regions);
    }
    // Beyond a first picture copied, the kept picture under what moves shows where there is one.
    if (copied && surface.base.picture) CopyInto(surface.base, surface, outside);
    if (!list.IsEmpty()) {
        glBindVertexArray(_vertexArray);
        Stream(GL_ARRAY_BUFFER, _vertexBuffer, _pieces.Vertices());
        Stream(GL_ARRAY_BUFFER, _slotBuffer, _pieces.Slots());
        Stream(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer, _pieces.Indices());
    }
    if (!list.IsEmpty()) FinishScenesBefore(_batcher);
    if (surface.target != _screen.get()) ++_targetPasses;
    Bind(surface);
    Scissor reach = regions.front();
    for (const Scissor& region : regions) {
        if (!base && !surface.filled) {
            Clear(surface, region, false);
            NoteClearKind(surface, region, false);
        }
        reach = Union(reach, region);
    }
    if (!surface.base.picture) {
        for (const Scissor& beyond : outside) {
            Clear(surface, beyond, false);
            NoteClearKind(surface, beyond, false);
        }
    }
    // Every mask takes back what it adds to the stencil, so it needs clearing only where masks are drawn.
    if (const Scissor masked = MaskedReach(pieces, _batcher); base && masked.right > masked.left) {
        Clear(surface, masked, true);
        NoteClearKind(surface, masked, true);
    }
    DrawBatches(surface, reach, pieces, blurStep);
    if (surface.target && surface.regions.empty()) surface.target->KeepStencil(false);
}

// A software rasteriser's scenes hold on to the targets that they painted until they are used again, which may be
// long after, and a draw that reads a target still held so cuts the scene that it joins: the part before is painted
// at once, and the rest waits for a free scene. A new scene takes the first of them that is free, so a pass that reads
// targets painted since the rasteriser last finished first lets it finish: its scene then takes the first of them,
// which most often painted those targets and so holds them no longer. That costs the rasteriser no scene, as the four
// empty ones that renewed the old scenes did. A pass into a target that waited so for the one before would keep the
// cuts away too, but costs the frame more time than the cuts do. Where two passes or more came since, the later ones
// took the scenes after the first, which the pass would not take: a pass of the HUD's kept pictures after the figures'
// atlas, as in a pan's last frame, whose window then cut its scene after the layers and waited for them to be painted.
// Those few frames renew the old scenes too, at once, while none has anything to paint.
void Renderer::Device::FinishScenesBefore(const Batcher& batcher) {
    if (!_pastScenesHoldTargets || _targetPasses == 0 || !ReadsTargets(batcher)) return;
    const int passes = std::exchange(_targetPasses, 0);
    glFinish();
    if (passes > 1) ReleaseOldScenes();
}

// The passes into targets that the window's pass prepares wait in the rasteriser's scene until something hands them
// over: the finish before its first draw that reads a target, which then waits for all of their painting, as for the
// figures' atlas and the HUD's kept pictures in a pan's last frame (0.5 to 1.9 ms at a fight's second pan). Where the
// pass composes its first layers in memory, they are handed over once those are composed, and painted while the runs
// over them are painted there and the picture is uploaded and copied into the window. That makes no scene more: the
// finish or the window's first draw would hand over the same one. Handed over in every window's pass that prepared
// targets, the menu after the screens held about 1.3 MiB more.
void Renderer::Device::HandOverPrepared(int passesBefore) {
    if (_pastScenesHoldTargets && _targetPasses > passesBefore) glFlush();
}

// At a fight's first pan's end the skill bar's target, prepared after the scenery, fills the rasteriser's laying of the
// bands, and their rows are read at once; the scenery's rows over them are then painted beside the window's sort and
// the runs found in memory (0.6 to 0.8 ms of the game's thread), which read neither picture. At a second pan's end
// nothing is prepared after the scenery, and the read waited 1.5 to 1.9 ms for the bands at 1920x1080: it is left for
// the painter in memory, which reads the scenery after that sort and those runs.
void Renderer::Device::ReadLaidBandsIfPainted() {
    _composedRestWaits = false;
    const GLsync laid = std::exchange(_bandsLaid, nullptr);
    const GLenum waited = laid ? glClientWaitSync(laid, 0, 0) : GL_ALREADY_SIGNALED;
    if (laid) glDeleteSync(laid);
    if (!_composedTarget.rest || (waited != GL_ALREADY_SIGNALED && waited != GL_CONDITION_SATISFIED)) return;
    ComposedTarget::Rest rest = *std::exchange(_composedTarget.rest, std::nullopt);
    ReadRegions(*rest.under, rest.unread);
    if (!rest.over.empty()) {
        PaintComposedAside(rest.under, rest.x, rest.y, std::move(rest.triangles), std::move(rest.over));
        HandOverComposedAside();
    }
}

void Renderer::Device::FenceLaidBands() {
    if (_bandsLaid) glDeleteSync(_bandsLaid);
    _bandsLaid = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void Renderer::Device::CopyInto(const Base& base, const Surface& surface, std::span<const Scissor> regions) {
    std::vector<Scissor> rest;
    FinishComposingFor(*base.picture);
    if (UploadHeldInto(base, surface, regions, rest)) regions = rest;
    CatchUpComposed(base, regions);
    if (surface.target) return CopyBase(base, surface, regions);
    if (!CopyRowsToWindow(base, regions)) CopyToWindow(base, regions);
}

// A first picture copied instead of painted takes the place of any kept picture's copy.
// Composed ones, with their pixels counted apart, are copied as one picture.
void Renderer::Device::CountLeftOut(const DrawList& list, const DrawList& drawn, std::span<const Scissor> regions,
                                    double copiedArea, const std::optional<Composed>& composed) {
    if (copiedArea > 0) painted->copied = copiedArea;
    const double leftOut = composed ? composed->area : copiedArea;
    if (composed) painted->composed = composed->pixels;
    painted->moving -= leftOut;
    if (&drawn != &list)
        painted->hidden += MovingPixels(list, regions, {}).moving - MovingPixels(drawn, regions, {}).moving - leftOut;
}

void Renderer::Device::DrawBatches(const Surface& surface, const Scissor& region,
                                   std::span<const RegionBatches::Piece> pieces, std::optional<Vec2> blurStep) {
    Handing handing;
    for (const RegionBatches::Piece& piece : pieces) {
        const Batch& batch = _batcher.Batches()[piece.batch];
        UploadFor(batch, handing);
        const GpuProgram& program = blurStep ? BlurProgram() : ProgramFor(batch);
        program.Use(surface.width, surface.height);
        if (blurStep) program.SetBlurStep(blurStep->x, blurStep->y);
        ApplyState(batch, region, surface);
        // Unused slots are bound too: one left holding the surface's own texture would be a feedback loop.
        for (int slot = _slotCount - 1; slot >= 0; --slot) {
            const TextureState* texture = slot < std::ssize(batch.textures) ? batch.textures[slot] : nullptr;
            glActiveTexture(GL_TEXTURE0 + slot);
            GpuTexture& bound = *(texture ? texture : _white.State())->gpu;
            glBindTexture(GL_TEXTURE_2D, bound.name);
            ReadFrom(bound, blurStep ? 0 : LevelAlone(texture, batch, slot).value_or(0));
            glBindSampler(slot, blurStep ? 0 : SamplerFor(texture, batch, slot));
            program.SetPart(slot, PartWindow(texture));
        }
        if (!blurStep) NoteDrawKind(program, batch, surface);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(piece.indexCount), GL_UNSIGNED_INT,
                       BufferOffset(piece.firstIndex * sizeof(std::uint32_t)));
        ++drawCalls;
        handing.Drawn();
    }
}

}  // namespace qv
