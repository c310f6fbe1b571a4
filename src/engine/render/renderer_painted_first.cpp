// A pass whose first picture is a kept one held in memory, as the battle's scenery under the field's figures, glows and
// plates: in each region, the runs up to the first that reads what memory does not hold are painted by the processor
// over that picture's pixels, a few nanoseconds a pixel against the 11 to 20 that a software rasteriser's program
// costs, and uploaded; the rasteriser paints only what lies above them.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ranges>
#include <variant>
#include <vector>

#include "base/scope_exit.h"
#include "engine/async/worker_pool.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_levels.h"

namespace qv {
namespace {

using Run = DrawList::Run;
using Scissor = DrawList::Scissor;
using Corner = DrawList::PackedVertex;

constexpr std::uint32_t kNoRun = std::numeric_limits<std::uint32_t>::max();
// Corners within this many pixels of the origin, as the processor paints them.
constexpr float kFarthest = 1 << 20;

bool Placeable(const Corner& corner) { return std::abs(corner.x) <= kFarthest && std::abs(corner.y) <= kFarthest; }

bool Sharp(const Corner& corner) { return corner.sharpness != 0; }

bool NearlyWhole(float value) { return std::abs(value - std::round(value)) <= 1e-3f; }

// Whether the triangle shows its picture upright at its own size on whole pixels, its texels' centres on the pixels'
// centres, where reading it bilinear or nearest gives the very texels: the picture of a kept subtree shown as it stands
// or moved by whole pixels.
bool AtOwnSize(const std::array<Corner, 3>& c, float width, float height) {
    for (const Corner& corner : c) {
        if (!NearlyWhole(corner.x) || !NearlyWhole(corner.y) || !NearlyWhole(corner.u * width) ||
            !NearlyWhole(corner.v * height)) {
            return false;
        }
    }
    const auto near = [](float a, float b) { return std::abs(a - b) <= 1e-3f; };
    return std::ranges::any_of(std::array{1.0f, -1.0f}, [&](float up) {
        return std::ranges::all_of(std::array{1, 2}, [&](int i) {
            return near((c[i].u - c[0].u) * width, c[i].x - c[0].x) &&
                   near((c[i].v - c[0].v) * height, up * (c[i].y - c[0].y));
        });
    });
}

// A glyphs' page as memory holds its fields, once the new ones are uploaded.
std::optional<Shading> GlyphShading(const TextureState& page, const FieldSource& field) {
    if (!field.pieces.empty() || !page.gpu || !page.options.smooth || page.options.repeat) return std::nullopt;
    return Shading{.fill = Shading::Fill::Picture,
                   .texels = {.width = page.width, .height = page.height, .rgba = field.bytes, .field = true}};
}

// The pixels that corners' triangles may paint, within a clip.
template <typename Corners>
Scissor ReachOf(const Scissor& clip, const Corners& corners) {
    float left = kFarthest, bottom = kFarthest, right = -kFarthest, top = -kFarthest;
    for (const Corner& c : corners) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        bottom = std::min(bottom, c.y), top = std::max(top, c.y);
    }
    if (left > right) return {0, 0, 0, 0};
    return Intersection(clip,
                        {PixelBelow(left) - 1, PixelBelow(bottom) - 1, PixelBelow(right) + 2, PixelBelow(top) + 2});
}

// The pixels that a run's triangles may paint, within its clip.
Scissor ReachOf(const DrawList& list, const Run& run) {
    return ReachOf(run.scissor, std::views::transform(std::span(list.Indices()).subspan(run.firstIndex, run.indexCount),
                                                      [&](std::uint32_t i) { return list.Vertices()[i]; }));
}

// The level that the run's call reads its picture from alone, where it does.
std::optional<int> LevelAloneOfRun(const TextureState* texture, const Batcher::Batch& batch) {
    const auto slot = std::ranges::find(batch.textures, texture) - batch.textures.begin();
    if (!texture || !texture->gpu || slot >= std::ssize(batch.textures)) return std::nullopt;
    return LevelAlone(texture, batch, static_cast<int>(slot));
}

// Whether the texture is a kept picture of its own, not a cell of an atlas, which memory holds as read back.
bool KeptPixelsOf(const TextureState* texture) {
    return texture && texture->gpu && !texture->gpu->cell && std::holds_alternative<TargetSource>(texture->source);
}

}  // namespace

bool RunsOfVertices(const DrawList& list, std::vector<std::uint32_t>& runOf) {
    runOf.assign(list.Vertices().size(), kNoRun);
    for (std::uint32_t r = 0; r < list.Runs().size(); ++r) {
        const Run& run = list.Runs()[r];
        for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; ++i) {
            std::uint32_t& of = runOf[list.Indices()[i]];
            if (of != kNoRun && of != r) return false;
            of = r;
        }
    }
    return true;
}

namespace {

// Of each region, the rectangle round what the shapes of the runs before its first other one paint within it. A
// flash over a shaken screen brings thousands of shapes over a hundred tiles, and a shape tests only the tiles whose
// rows it reaches: each of them against every tile took the game's thread up to 1.5 ms a pass.
std::vector<Scissor> PaintedWithin(std::span<const Scissor> regions, std::span<const PaintedShape> shapes,
                                   std::span<const std::uint32_t> firstRuns) {
    std::vector<Scissor> reaches(regions.size());
    std::vector<std::size_t> byBottom(regions.size());
    int tallest = 0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        reaches[i] = {regions[i].left, regions[i].bottom, regions[i].left, regions[i].bottom};
        byBottom[i] = i;
        tallest = std::max(tallest, regions[i].top - regions[i].bottom);
    }
    std::ranges::sort(byBottom, {}, [&](std::size_t i) { return regions[i].bottom; });
    std::vector<int> bottoms(regions.size());
    std::ranges::transform(byBottom, bottoms.begin(), [&](std::size_t i) { return regions[i].bottom; });
    for (const PaintedShape& shape : shapes) {
        // A region reaches the shape's rows only where its bottom lies below the shape's top and within its height
        // of the shape's bottom.
        const auto from = std::ranges::lower_bound(bottoms, shape.reach.bottom - tallest + 1) - bottoms.begin();
        const auto to = std::ranges::lower_bound(bottoms, shape.reach.top) - bottoms.begin();
        for (auto k = from; k < to; ++k) {
            const std::size_t i = byBottom[static_cast<std::size_t>(k)];
            if (shape.run >= firstRuns[i]) continue;
            const Scissor within = Intersection(shape.reach, regions[i]);
            if (!IsEmpty(within)) reaches[i] = IsEmpty(reaches[i]) ? within : Union(reaches[i], within);
        }
    }
    return reaches;
}

// What this thread does while the workers paint: work of its own, a piece at a time, and what follows from each band
// of rows painted, as soon as it is.
struct BesidePainting {
    std::function<void(std::size_t)> meanwhile;
    std::size_t pieces = 0;
    std::function<void(const Scissor&)> painted;
};

// The bands of a split that this thread follows: each band is begun once, by a worker or by this thread, and this
// thread uploads every band as soon as it has ended, whatever its order, does its own work between them, and paints a
// band itself only where none is left to follow and no worker has begun it. Bands of as much work each, painted by
// eight threads and followed in order, kept this thread waiting for a band whose work the pixels had told wrong (0.15
// to 1.3 ms a band of a shaken frame's moved picture at a step of the light's shafts), or for one that it had taken
// itself when a worker woke late, while the uploads of those ended waited.
class FollowedBands {
public:
    explicit FollowedBands(int parts)
        : _begun(static_cast<std::size_t>(parts)), _ended(static_cast<std::size_t>(parts)) {}

    // Paints the band unless it was begun already, and tells of its end.
    template <class Paint>
    void Take(int part, const Paint& paint) {
        const auto at = static_cast<std::size_t>(part);
        if (_begun[at].exchange(true, std::memory_order_acq_rel)) return;
        const ScopeExit told([&] {
            _ended[at].store(true, std::memory_order_release);
            _ended[at].notify_one();
        });
        paint(part);
    }

    // Until every band has ended and been followed, and every piece of this thread's own work done.
    template <class Paint, class Band>
    void Lead(const Paint& paint, const BesidePainting& beside, const Band& band) {
        const int parts = static_cast<int>(_ended.size());
        std::vector<bool> followed(_ended.size());
        int lowest = 0, left = parts;
        std::size_t piece = 0;
        while (left > 0) {
            while (lowest < parts && followed[static_cast<std::size_t>(lowest)]) ++lowest;
            int ended = lowest;
            while (ended < parts && (followed[static_cast<std::size_t>(ended)] ||
                                     !_ended[static_cast<std::size_t>(ended)].load(std::memory_order_acquire))) {
                ++ended;
            }
            if (ended < parts) {
                followed[static_cast<std::size_t>(ended)] = true;
                --left;
                if (beside.painted) beside.painted(band(ended));
            } else if (piece < beside.pieces && beside.meanwhile) {
                beside.meanwhile(piece++);
            } else if (const int free = Unbegun(lowest); free < parts) {
                Take(free, paint);
            } else {
                _ended[static_cast<std::size_t>(lowest)].wait(false, std::memory_order_acquire);
            }
        }
        for (; piece < beside.pieces && beside.meanwhile; ++piece) beside.meanwhile(piece);
    }

private:
    int Unbegun(int from) const {
        for (int part = from; part < static_cast<int>(_begun.size()); ++part) {
            if (!_begun[static_cast<std::size_t>(part)].load(std::memory_order_acquire)) return part;
        }
        return static_cast<int>(_begun.size());
    }

    std::vector<std::atomic<bool>> _begun, _ended;
};

// Into each region, the picture under it copied, and over it the shapes of the runs before its first other one, on
// the workers' threads in bands of rows; returns the pixels of shapes painted.
double PaintShapes(const HeldRows& under, const Base& base, std::span<const PaintedShape> shapes,
                   std::span<const Scissor> regions, std::span<const std::uint32_t> firstRuns, ComposedFrame& frame,
                   const BesidePainting& beside) {
    const Scissor bounds = BoundsOf(regions);
    const int height = bounds.top - bounds.bottom;
    if (height <= 0) {
        for (std::size_t piece = 0; piece < beside.pieces && beside.meanwhile; ++piece) beside.meanwhile(piece);
        return 0;
    }
    // Painting a pixel costs some eight times what composing one does. Split, three bands a thread, taken in turn by
    // whichever thread comes free, so that a band whose work was told wrong holds the last upload up less.
    constexpr std::size_t kPaintingWeight = 8;
    constexpr int kBandsEach = 3;
    const int threads = PartsToSplit(static_cast<std::size_t>(Area(bounds)) * kPaintingWeight);
    const int parts = std::min(threads > 1 ? threads * kBandsEach : 1, height);
    std::vector<Scissor> reaches(shapes.size());
    std::ranges::transform(shapes, reaches.begin(), &PaintedShape::reach);
    std::vector<int> weights(shapes.size());
    std::ranges::transform(shapes, weights.begin(),
                           [](const PaintedShape& shape) { return PaintingWeight(shape.shading); });
    // Bands of about as much work each, the shapes lying unevenly over the rows.
    const std::vector<int> edges = BandEdges(regions, parts, reaches, weights);
    const auto band = [&](int part) {
        return Scissor{bounds.left, edges[static_cast<std::size_t>(part)], bounds.right,
                       edges[static_cast<std::size_t>(part) + 1]};
    };
    std::vector<double> counted(static_cast<std::size_t>(parts));
    const auto paint = [&](int part) {
        const int bottom = band(part).bottom, top = band(part).top;
        // The band's shapes, once, so that each region tests only those.
        std::vector<const PaintedShape*> inBand;
        for (const PaintedShape& shape : shapes) {
            if (shape.reach.bottom < top && shape.reach.top > bottom) inBand.push_back(&shape);
        }
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const Scissor rows = Intersection(regions[i], {regions[i].left, bottom, regions[i].right, top});
            if (IsEmpty(rows)) continue;
            for (int y = rows.bottom; y < rows.top; ++y) {
                std::memcpy(frame.Row(y) + static_cast<std::ptrdiff_t>(rows.left) * 4,
                            under.Row(y - base.y) + static_cast<std::ptrdiff_t>(rows.left - base.x) * 4,
                            static_cast<std::size_t>(rows.right - rows.left) * 4);
            }
            for (const PaintedShape* shape : inBand) {
                if (shape->run >= firstRuns[i]) break;
                const Scissor within = Intersection(rows, shape->reach);
                if (!IsEmpty(within))
                    counted[static_cast<std::size_t>(part)] +=
                        PaintShadedTriangle(shape->corners, shape->shading, frame, within);
            }
        }
    };
    // A picture painted in one part is painted here first: queued, it could wait behind a longer job of the workers'.
    if (parts == 1) {
        paint(0);
        if (beside.painted) beside.painted(band(0));
        for (std::size_t piece = 0; piece < beside.pieces && beside.meanwhile; ++piece) beside.meanwhile(piece);
    } else {
        FollowedBands bands(parts);
        WorkerPool::Shared().Split(parts, [&](int part) { bands.Take(part, paint); }, static_cast<double>(Area(bounds)),
                                   {.meanwhile = [&] { bands.Lead(paint, beside, band); }});
    }
    double sum = 0;
    for (const double part : counted) sum += part;
    return sum;
}

}  // namespace

// A target's picture in the order of its texture's rows, as a picture painted in memory is uploaded. Bound for reading
// alone, as a held level is: bound to be drawn into, a software rasteriser takes the target for one that its scenes
// paint, and the read waited for every scene queued, as the bands laid back over a pan's layers in the frame after its
// last (1.2 to 2.6 ms at 1920x1080), though none of them paints the figures' atlas that it reads.
void Renderer::Device::ReadBack(const GpuTexture& target, ComposedFrame& frame, std::span<const Scissor> regions) {
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    GLuint reading = 0;
    glGenFramebuffers(1, &reading);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reading);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.name, 0);
    const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete && regions.empty())
        glReadPixels(0, 0, frame.width, frame.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, frame.bytes.data());
    // Only those regions, where given, each into its rows as the frame holds them.
    glPixelStorei(GL_PACK_ROW_LENGTH, frame.width);
    for (const Scissor& region : complete ? regions : std::span<const Scissor>()) {
        glReadPixels(region.left, frame.height - region.top, region.right - region.left, region.top - region.bottom,
                     GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     frame.Row(region.top - 1) + static_cast<std::ptrdiff_t>(region.left) * 4);
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDeleteFramebuffers(1, &reading);
}

// Where a kept picture's pixels are held in memory as its target shows them now: read back, or painted there. While
// rows of it are painted ahead, the memory holds the rows as they were. Rows painted ahead of an older picture are gone
// once it was painted anew: so a pan's layers' once the bands are laid back over them at its end, whose picture the
// window's pass then takes as the first, where the scenery's cache is drawn as it is at a step of the light's shafts
// (0 draw calls instead of 54, 6.9 to 9.0 ms instead of 10.1 to 11.3 at 1920x1080). Not for the picture of a shaken
// screen painted whole over them: painted so in memory, it took the game's thread 2 to 4 ms more in a 1280x720 window.
std::optional<HeldRows> Renderer::Device::HeldPictureRows(const GpuTexture& picture, bool window) const {
    if (&picture == _moved.get()) {
        if (!_movedHeld) return std::nullopt;
        return HeldRows{_movedPainted.bytes.data(), _movedPainted.width, _movedPainted.height, true};
    }
    const bool banding = picture.aheadRows > 0 &&
                         (window ? picture.aheadVersion > picture.version : picture.aheadVersion != picture.version);
    if (picture.pixelsCurrent && !banding)
        return HeldRows{picture.pixels.bytes.data(), picture.pixels.width, picture.pixels.height, false};
    const ComposedTarget& kept = _composedTarget;
    if (kept.target.lock().get() != &picture || kept.version != picture.version || banding ||
        kept.frame.width != picture.targetWidth || kept.frame.height != picture.targetHeight) {
        return std::nullopt;
    }
    return HeldRows{kept.frame.bytes.data(), kept.frame.width, kept.frame.height, true};
}

// How the processor paints a run's triangle as the rasteriser would, where the picture that it reads is held in
// memory: a file's or a generated one's level that the bias picks, the figures' atlas painted in memory, a glyph's
// field as its page keeps it, a falloff worked out, or plain colour, each times its corners' colours. None where it
// reads anything else or masks. A soft picture, two of whose levels the rasteriser may read for a run, only at
// `softLevel`, the one that its call reads alone.
std::optional<Shading> Renderer::Device::ShadingOf(const Run& run, const std::array<Corner, 3>& corners, bool workedOut,
                                                   std::optional<int> softLevel) {
    if (run.stencil != DrawList::Stencil::Test || run.maskDepth != 0) return std::nullopt;
    if (!std::ranges::all_of(corners, Placeable)) return std::nullopt;
    const TextureState* texture = run.texture.State();
    if (const auto* field = texture ? std::get_if<FieldSource>(&texture->source) : nullptr)
        return NeedsUpload(*texture) ? std::nullopt : GlyphShading(*texture, *field);
    if (std::ranges::any_of(corners, Sharp)) return std::nullopt;
    if (!texture) return Shading{.fill = Shading::Fill::Plain};
    // A falloff's picture alone in its draw call is worked out there; beside others, it is read as it is.
    if (workedOut) return Shading{.fill = Shading::Fill::Falloff, .stops = HaloFalloff()};
    const GpuTexture* gpu = texture->gpu.get();
    if (KeptPixelsOf(texture)) return KeptShading(*texture, corners);
    UploadIfWaiting(texture);
    if (!gpu || !texture->options.smooth || texture->options.repeat || NeedsUpload(*texture)) {
        return std::nullopt;
    }
    if (gpu->cell) {
        const std::shared_ptr<GpuTexture> held = _cellsHeldFor.lock();
        if (!held || gpu->storage != held) return std::nullopt;
        return Shading{.fill = Shading::Fill::Picture,
                       .texels = {.width = _cellsPainted.width,
                                  .height = _cellsPainted.height,
                                  .rgba = _cellsPainted.bytes,
                                  .bgra = true}};
    }
    const bool readable =
        std::holds_alternative<FileSource>(texture->source) || std::holds_alternative<PixelSource>(texture->source);
    const bool soft = gpu->levels > 1 && texture->softLevels != 0;
    if (!readable || (soft && !softLevel)) return std::nullopt;
    int level = 0;
    if (soft) {
        level = *softLevel;
    } else if (gpu->levels > 1) {
        const float squared =
            SquaredTexelsPerPixel(corners[0], corners[1], corners[2], static_cast<float>(texture->width),
                                  static_cast<float>(texture->height));
        if (!(squared == squared)) return std::nullopt;
        level = std::clamp(BiasedLevel(squared, kLastMipmap) - gpu->skippedLevels, 0, gpu->levels - 1);
    }
    if (_lastHeld.texture != texture || _lastHeld.level != level)
        _lastHeld = {texture, level, HeldTexels(*texture, level)};
    return Shading{.fill = Shading::Fill::Picture, .texels = _lastHeld.texels};
}

// Its pixels as read back, from the bottom, in the window's order of channels, while its target shows them: once it was
// painted in a frame before this one. Untinted at its own size on whole pixels, its texels are laid as they stand; one
// read nearest only so.
std::optional<Shading> Renderer::Device::KeptShading(const TextureState& kept, const std::array<Corner, 3>& corners) {
    GpuTexture& gpu = *kept.gpu;
    const bool banding = gpu.aheadRows > 0 && gpu.aheadVersion != gpu.version;
    if (!kept.options.keptInMemory || !gpu.windowOrder || kept.options.repeat || gpu.version != kept.version ||
        banding || gpu.context.expired()) {
        return std::nullopt;
    }
    const bool laid =
        std::ranges::all_of(
            corners, [](const Corner& c) { return c.color == std::array<std::uint8_t, 4>{255, 255, 255, 255}; }) &&
        AtOwnSize(corners, static_cast<float>(gpu.targetWidth), static_cast<float>(gpu.targetHeight));
    // Nor read back for a quad that it could not paint from, as one of no size that asks for a picture painted ahead.
    if ((!laid && !kept.options.smooth) || !ReadPixels(gpu)) return std::nullopt;
    return Shading{
        .fill = laid ? Shading::Fill::Laid : Shading::Fill::Picture,
        .texels = {.width = gpu.pixels.width, .height = gpu.pixels.height, .rgba = gpu.pixels.bytes, .bgra = true}};
}

// Of each region, the first run that reaches it and reads what memory does not hold, and of the runs before it the
// pixels that they may reach there; the shapes of those runs, in order.
void Renderer::Device::FirstRunsInMemory(const DrawList& list, std::span<const Scissor> regions,
                                         std::vector<std::uint32_t>& firstRuns, std::vector<double>& reached,
                                         std::vector<PaintedShape>& shapes) {
    firstRuns.assign(regions.size(), static_cast<std::uint32_t>(list.Runs().size()));
    reached.assign(regions.size(), 0);
    std::vector<bool> open(regions.size(), true);
    std::vector<PaintedShape> own;
    const std::vector<std::size_t> batches = _batcher.BatchesOfRuns(list);
    _lastHeld = {};
    for (std::uint32_t r = 0; r < list.Runs().size(); ++r) {
        const Run& run = list.Runs()[r];
        const Scissor reach = ReachOf(list, run);
        const TextureState* texture = run.texture.State();
        const Batcher::Batch* batch =
            batches[r] < _batcher.Batches().size() ? &_batcher.Batches()[batches[r]] : nullptr;
        const bool workedOut =
            texture && std::ranges::equal(texture->falloff, HaloFalloff()) && batch && batch->textures.size() == 1;
        const std::optional<int> softLevel = batch ? LevelAloneOfRun(texture, *batch) : std::nullopt;
        own.clear();
        bool paintable = true;
        for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount && paintable; i += 3) {
            std::array corners{list.Vertices()[list.Indices()[i]], list.Vertices()[list.Indices()[i + 1]],
                               list.Vertices()[list.Indices()[i + 2]]};
            // A strip's join, which would be tested in every band for nothing, or a quad of no size that asks for a
            // picture painted ahead, whose pixels memory need not hold: either paints nothing.
            if (std::ranges::all_of(corners, Placeable) && EnclosesNothing(corners)) continue;
            const std::optional<Shading> shading = ShadingOf(run, corners, workedOut, softLevel);
            paintable = shading.has_value();
            if (!paintable) break;
            // Kept pixels read back lie from the bottom, as the picture's coordinates run.
            const std::array<float, 4> window =
                KeptPixelsOf(run.texture.State()) ? std::array<float, 4>{1, 1, 0, 0} : PartWindow(run.texture.State());
            for (Corner& corner : corners) {
                corner.u = corner.u * window[0] + window[2];
                corner.v = corner.v * window[1] + window[3];
            }
            // Each triangle's own reach, which the bands and regions test before painting it.
            own.push_back({corners, *shading, ReachOf(reach, corners), r});
        }
        bool used = false;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            if (!open[i] || !Overlap(reach, regions[i])) continue;
            open[i] = paintable;
            if (!paintable) firstRuns[i] = r;
            if (paintable) reached[i] += static_cast<double>(Area(Intersection(reach, regions[i])));
            used = used || paintable;
        }
        if (used) shapes.insert(shapes.end(), own.begin(), own.end());
        if (std::ranges::none_of(open, [](bool o) { return o; })) break;
    }
    _lastHeld = {};
}

std::optional<Renderer::Device::PaintedFirst> Renderer::Device::PaintFirstInMemory(
    const DrawList& list, const Surface& surface, const Base& base, std::span<const Scissor> regions,
    std::span<const Scissor> beyond, bool window) {
    const bool moved = surface.target && surface.target == _moved.get() && _moved->windowOrder;
    const bool screen = surface.target == _screen.get() && _windowOrder;
    if ((!moved && !screen) || regions.empty() || list.IsEmpty()) return std::nullopt;
    const std::optional<HeldRows> under = HeldPictureRows(*base.picture, screen);
    if (!under) return std::nullopt;
    PaintedFirst painted;
    if (!RunsOfVertices(list, painted.runOfVertex)) return std::nullopt;
    std::vector<std::uint32_t> firstRuns;
    std::vector<double> reached;
    std::vector<PaintedShape> shapes;
    FirstRunsInMemory(list, regions, firstRuns, reached, shapes);
    // A region is copied, painted and uploaded in memory where what is painted there saves more than that costs:
    // a pixel painted saves some 7 ns of the rasteriser's, a pixel of the region copied and uploaded costs about 1.5.
    // Over a shaken screen, a tile keeps in memory only the rectangle round what memory paints there: beyond it the
    // moved picture's copy shows as it stands, copied into the window once instead of into memory, up and back. A
    // blow's flash over it takes its tiles into memory too: left to the rasteriser, its blend was the last thing that
    // a shaken frame waited for.
    constexpr double kLeastShare = 0.25;
    std::vector<std::uint32_t> inMemoryFirst;
    const std::vector<Scissor> within =
        surface.overHeld ? PaintedWithin(regions, shapes, firstRuns) : std::vector<Scissor>();
    for (std::size_t i = 0; i < regions.size(); ++i) {
        if (reached[i] < kLeastShare * static_cast<double>(Area(regions[i]))) {
            painted.asBefore.push_back(regions[i]);
            continue;
        }
        if (!surface.overHeld) {
            painted.regions.push_back(regions[i]);
        } else if (const Scissor& reach = within[i]; !IsEmpty(reach)) {
            painted.regions.push_back(reach);
            AddOutside(regions[i], reach, painted.asBefore);
        } else {
            painted.asBefore.push_back(regions[i]);
            continue;
        }
        inMemoryFirst.push_back(firstRuns[i]);
    }
    if (painted.regions.empty()) return std::nullopt;
    // Tiles left to the rasteriser are joined, so that it cuts its triangles at fewer edges.
    if (surface.overHeld) painted.asBefore = Unbroken(painted.asBefore);
    const int width = surface.width, height = surface.height;
    ComposedFrame& frame = moved ? _movedPainted : _composedFrame;
    if (frame.width != width || frame.height != height) {
        frame = {width, height, {}};
        if (screen && _composedMemory.valid()) frame.bytes = WorkerPool::Shared().Await(_composedMemory);
        frame.bytes.resize(static_cast<std::size_t>(width) * height * 4);
    }
    // The window's rows copied from the picture where the rasteriser paints over it are copied on this thread, as
    // the driver copies rows, while the workers paint the others: a shaken screen's copy is a millisecond or two. Each
    // band of rows painted is uploaded as soon as it is, beside the painting of those after it, and copied on into
    // the window from the picture composed.
    bool copiedAsBefore = false;
    const bool copiesAside = screen && !painted.asBefore.empty();
    // A rectangle at a time, as the driver copies them, so that this thread follows the bands painted between them: a
    // band's upload waiting for the whole copy held the last of them up. Rectangles cut smaller cost a call each.
    const std::vector<Scissor> pieces = copiesAside ? Unbroken(painted.asBefore) : std::vector<Scissor>();
    const auto copyAsBefore = [&](std::size_t piece) {
        CopyInto(base, surface, std::span(&pieces[piece], 1));
        copiedAsBefore = true;
    };
    if (base.picture == _moved.get()) ReadMovedBack(painted.regions, base);
    if (!moved) _composedUnused = 0;
    GpuTexture& into = moved ? *_moved : ComposedPicture();
    const auto uploadBand = [&](const Scissor& band) {
        const std::vector<Scissor> rows = Unbroken(Within(std::span(&band, 1), painted.regions));
        UploadRows(into, frame, rows);
        if (!moved) CopyInto({&into, 0, 0}, surface, rows);
    };
    // The scenery under it may still be painting on the workers, or wait for its rows over the bands laid back.
    FinishComposedReading(*base.picture);
    FinishComposingFor(*base.picture);
    painted.pixels = PaintShapes(*under, base, shapes, painted.regions, inMemoryFirst, frame,
                                 {.meanwhile = copiesAside ? copyAsBefore : std::function<void(std::size_t)>(),
                                  .pieces = pieces.size(),
                                  .painted = uploadBand});
    const std::size_t inMemory = painted.regions.size();
    painted.inMemory = inMemory;
    // In the others, and beyond the picture, the rasteriser paints every run.
    painted.firstRuns = std::move(inMemoryFirst);
    painted.regions.insert(painted.regions.end(), painted.asBefore.begin(), painted.asBefore.end());
    if (copiedAsBefore) painted.asBefore.clear();
    painted.regions.insert(painted.regions.end(), beyond.begin(), beyond.end());
    painted.firstRuns.resize(painted.regions.size(), 0);
    const double area =
        this->painted ? AreaOfShapes(shapes, std::span(painted.regions).first(inMemory), painted.firstRuns) : 0;
    if (this->painted && window) {
        this->painted->moving -= area;
        this->painted->composed += painted.pixels;
    } else if (this->painted && !screen) {
        paintedIntoTargets -= area;
        composedIntoTargets += painted.pixels;
    }
    return painted;
}

}  // namespace qv
