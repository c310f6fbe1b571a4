// The moving shapes' regions composed by the processor: where every shape that a frame paints there reads what is held
// in memory (the kept pictures under and over what moves, the movers' kept cells, plain colour and the first levels of
// pictures read once), the regions are painted in memory, uploaded, and copied into the window as one picture, so that
// the rasteriser wakes for no draw of its own. Any other frame is painted by the rasteriser as before.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/plain_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"
#include "engine/render/texel_scale.h"
#include "engine/render/texture_levels.h"

namespace qv {
namespace {

using Corner = DrawList::PackedVertex;
using Run = DrawList::Run;
using Scissor = DrawList::Scissor;

std::array<Corner, 3> CornersAt(const DrawList& list, std::uint32_t first) {
    return {list.Vertices()[list.Indices()[first]], list.Vertices()[list.Indices()[first + 1]],
            list.Vertices()[list.Indices()[first + 2]]};
}

bool Unmasked(const Run& run) { return run.stencil == DrawList::Stencil::Test && run.maskDepth == 0; }

// A picture that the processor may read as the rasteriser does: smooth and clamped, the whole of it, uploaded.
bool ReadableAsHeld(const TextureState& texture) {
    const GpuTexture* gpu = texture.gpu.get();
    // A glyphs' page whose new fields wait for their upload is read by the rasteriser's pass.
    if (const auto* field = std::get_if<FieldSource>(&texture.source); field && !field->pieces.empty()) return false;
    return texture.options.smooth && !texture.options.repeat && texture.falloff.empty() && gpu &&
           !NeedsUpload(texture) && !gpu->cell && !std::holds_alternative<TargetSource>(texture.source) &&
           !std::holds_alternative<BlurSource>(texture.source);
}

// The corners as they reach the part of the picture that the texture holds.
std::array<Corner, 3> WithinPart(std::array<Corner, 3> corners, const TextureState& texture) {
    if (!texture.gpu->part) return corners;
    const std::array<float, 4> window = PartWindow(&texture);
    for (Corner& corner : corners) {
        corner.u = corner.u * window[0] + window[2];
        corner.v = corner.v * window[1] + window[3];
    }
    return corners;
}

// Of the levels that the texture holds, the one that a triangle reads, as the shader's bias picks it; none where it
// paints nothing.
std::optional<int> LevelRead(const TextureState& texture, const std::array<Corner, 3>& c) {
    const GpuTexture& gpu = *texture.gpu;
    const float squared =
        SquaredTexelsPerPixel(c[0], c[1], c[2], static_cast<float>(texture.width), static_cast<float>(texture.height));
    if (!(squared == squared)) return -1;
    if (squared == 0) return std::nullopt;
    if (!gpu.mipmapped || gpu.levels <= 1) return 0;
    return std::clamp(BiasedLevel(squared, kLastMipmap) - gpu.skippedLevels, 0, gpu.levels - 1);
}

// Each triangle of the run reads the level that it would alone: a soft picture's run of two levels may read the larger
// for both, so such a run is left to the rasteriser.
bool LevelsAsAlone(const DrawList& list, const Run& run, const TextureState& texture) {
    if (texture.softLevels == 0) return true;
    std::optional<int> only;
    for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
        const std::optional<int> level = LevelRead(texture, CornersAt(list, i));
        if (!level) continue;
        if (only && *only != *level) return false;
        only = level;
    }
    return true;
}

bool Whole(float value) { return value == std::floor(value); }

// The pixels round the triangle, a pixel more on each side, within the clip: all that it may paint. The whole clip
// for one too large to measure so.
std::optional<Scissor> ReachOf(const std::array<Corner, 3>& c, const Scissor& clip) {
    const auto [left, right] = std::minmax({c[0].x, c[1].x, c[2].x});
    const auto [bottom, top] = std::minmax({c[0].y, c[1].y, c[2].y});
    if (!(right - left <= 1e6f && top - bottom <= 1e6f)) return std::nullopt;
    const Scissor round{static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(bottom)) - 1,
                        static_cast<int>(std::ceil(right)) + 1, static_cast<int>(std::ceil(top)) + 1};
    return Intersection(round, clip);
}

// Whether the rectangle round the triangle, within the clip, meets any of the parts.
bool Reaches(const std::array<Corner, 3>& c, const Scissor& clip, const PartsNear& parts) {
    const std::optional<Scissor> reach = ReachOf(c, clip);
    return !reach || parts.Meet(*reach);
}

bool AnyReaches(const DrawList& list, const Run& run, const PartsNear& parts) {
    for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
        if (Reaches(CornersAt(list, i), run.scissor, parts)) return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<HeldRun>> Renderer::Device::HeldRuns(const DrawList& list, std::span<const Scissor> parts) {
    std::vector<HeldRun> runs;
    const Scissor within = BoundsOf(parts);
    const PartsNear near(parts);
    for (std::size_t r = 0; r < list.Runs().size(); ++r) {
        const Run& run = list.Runs()[r];
        if (!AnyReaches(list, run, near)) continue;
        if (!Unmasked(run)) return std::nullopt;
        HeldRun& held = runs.emplace_back();
        held.clip = Intersection(run.scissor, within);
        if (run.texture ? !HoldPictures(list, run, near, held) : !HoldPlain(list, r, within, held)) return std::nullopt;
    }
    return runs;
}

bool Renderer::Device::HoldPlain(const DrawList& list, std::size_t run, const Scissor& within, HeldRun& held) {
    DrawList one;
    one.AssignRuns(list, run, run + 1);
    std::optional<std::vector<PlainTriangle>> plain = PlainTriangles(one, 0, within);
    if (!plain) return false;
    held.plain = std::move(*plain);
    return true;
}

// Of a run of a picture, the triangles that reach the parts, each with the level that it reads; the picture over what
// moves as its quads.
bool Renderer::Device::HoldPictures(const DrawList& list, const Run& run, const PartsNear& parts, HeldRun& held) {
    const TextureState& texture = *run.texture.State();
    const bool over = run.texture == _over;
    if (!over) UploadIfWaiting(&texture);
    if (over ? !texture.gpu || !texture.gpu->windowOrder || !ReadPixels(*texture.gpu)
             : !ReadableAsHeld(texture) || !LevelsAsAlone(list, run, texture)) {
        return false;
    }
    const auto* field = std::get_if<FieldSource>(&texture.source);
    for (std::uint32_t i = run.firstIndex; i + 3 <= run.firstIndex + run.indexCount; i += 3) {
        const std::array<Corner, 3> corners = CornersAt(list, i);
        if (!Reaches(corners, held.clip, parts)) continue;
        if (!field && std::ranges::any_of(corners, [](const Corner& c) { return c.sharpness != 0; })) return false;
        if (over) {
            if (!AddHeldQuad(corners, texture, held)) return false;
            continue;
        }
        const std::optional<int> level = LevelRead(texture, corners);
        if (!level) continue;
        if (*level < 0) return false;
        held.pictures.push_back(
            {WithinPart(corners, texture), ReachOf(corners, held.clip).value_or(held.clip),
             field
                 ? PictureTexels{.width = texture.width, .height = texture.height, .rgba = field->bytes, .field = true}
                 : HeldTexels(texture, *level)});
    }
    return true;
}

// The picture over what moves is laid as upright quads at its own size on whole pixels, two triangles each: the quad's
// rectangle is taken once, from its first triangle.
bool Renderer::Device::AddHeldQuad(const std::array<Corner, 3>& corners, const TextureState& over, HeldRun& held) {
    const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
    const auto [bottom, top] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
    const auto [u, uRight] = std::minmax({corners[0].u, corners[1].u, corners[2].u});
    const auto [v, vTop] = std::minmax({corners[0].v, corners[1].v, corners[2].v});
    const float texelsLeft = std::round(u * static_cast<float>(over.width));
    const float texelsBottom = std::round(v * static_cast<float>(over.height));
    if (!Whole(left) || !Whole(bottom) || !Whole(right) || !Whole(top) ||
        std::abs(u * static_cast<float>(over.width) - texelsLeft) > 1e-3f ||
        std::abs(v * static_cast<float>(over.height) - texelsBottom) > 1e-3f ||
        std::abs((uRight - u) * static_cast<float>(over.width) - (right - left)) > 1e-3f ||
        std::abs((vTop - v) * static_cast<float>(over.height) - (top - bottom)) > 1e-3f) {
        return false;
    }
    const Scissor pixels{static_cast<int>(left), static_cast<int>(bottom), static_cast<int>(right),
                         static_cast<int>(top)};
    if (!held.over.empty() && held.over.back().pixels == pixels) return true;
    held.overPixels = &over.gpu->pixels;
    held.over.push_back(
        {pixels, pixels.left - static_cast<int>(texelsLeft), pixels.bottom - static_cast<int>(texelsBottom)});
    return true;
}

namespace {

double PaintHeld(std::span<const HeldRun> runs, ComposedFrame& frame, const Scissor& part) {
    double painted = 0;
    for (const HeldRun& run : runs) {
        const Scissor within = Intersection(run.clip, part);
        if (IsEmpty(within)) continue;
        if (!run.plain.empty()) painted += PaintPlainTriangles(run.plain, frame, within);
        // A part meets few of a run's triangles: the others are passed by before they are placed.
        for (const HeldPicture& picture : run.pictures) {
            if (Overlap(picture.reach, within))
                painted += PaintPictureTriangle(picture.corners, picture.texels, frame, within);
        }
        for (const HeldQuad& quad : run.over) {
            const Scissor laid = Intersection(quad.pixels, within);
            for (int y = laid.bottom; y < laid.top; ++y) {
                BlendRow(frame.Row(y) + static_cast<std::ptrdiff_t>(laid.left) * 4,
                         run.overPixels->Row(y - quad.y) + static_cast<std::ptrdiff_t>(laid.left - quad.x) * 4,
                         laid.right - laid.left);
            }
            painted += static_cast<double>(Area(laid));
        }
    }
    return painted;
}

// Rows of a picture in memory, from the bottom, laid with its lower left corner at (x, y), copied into the part.
void CopyHeldRows(const KeptPixels& picture, int x, int y, ComposedFrame& frame, const Scissor& part) {
    for (int row = part.bottom; row < part.top; ++row) {
        std::memcpy(frame.Row(row) + static_cast<std::ptrdiff_t>(part.left) * 4,
                    picture.Row(row - y) + static_cast<std::ptrdiff_t>(part.left - x) * 4,
                    static_cast<std::size_t>(part.right - part.left) * 4);
    }
}

}  // namespace

// Whether every cell of the area that the parts reach has its slot held in memory.
bool Renderer::Device::HoldsCells(const RepeatedPictures::Area& area, std::span<const Scissor> parts) const {
    constexpr int kCell = RepeatedPictures::kCell;
    if (!_cellsHeld) return false;
    for (const Scissor& part : parts) {
        for (int row = part.bottom / kCell; row * kCell < part.top; ++row) {
            for (int column = part.left / kCell; column * kCell < part.right; ++column) {
                const std::uint32_t slot = _repeated.SlotAt(area, column, row);
                if (slot == KeptCells::kNone || slot / KeptCells::kPerPage >= _heldCellPages.size()) return false;
            }
        }
    }
    return true;
}

// A kept area's parts from the slots of its cells held in memory.
void Renderer::Device::CopyHeldCells(const RepeatedPictures::Area& area, std::span<const Scissor> parts,
                                     ComposedFrame& frame) const {
    constexpr int kCell = RepeatedPictures::kCell;
    constexpr int kPageWidth = KeptCells::kAcross * kCell;
    constexpr int kPageRows = KeptCells::kUp * kCell;
    for (const Scissor& part : parts) {
        for (int row = part.bottom / kCell; row * kCell < part.top; ++row) {
            for (int column = part.left / kCell; column * kCell < part.right; ++column) {
                const std::uint32_t slot = _repeated.SlotAt(area, column, row);
                const std::vector<std::uint8_t>& page = _heldCellPages[slot / KeptCells::kPerPage];
                const std::uint32_t within = slot % KeptCells::kPerPage;
                const int slotX = static_cast<int>(within % KeptCells::kAcross) * kCell;
                const int slotY = static_cast<int>(within / KeptCells::kAcross) * kCell;
                const Scissor cell =
                    Intersection(part, {column * kCell, row * kCell, (column + 1) * kCell, (row + 1) * kCell});
                for (int y = cell.bottom; y < cell.top; ++y) {
                    const std::size_t from =
                        (static_cast<std::size_t>(kPageRows - 1 - (slotY + y - row * kCell)) * kPageWidth + slotX +
                         cell.left - column * kCell) *
                        4;
                    std::memcpy(frame.Row(y) + static_cast<std::ptrdiff_t>(cell.left) * 4, page.data() + from,
                                static_cast<std::size_t>(cell.right - cell.left) * 4);
                }
            }
        }
    }
}

// What the frames composed so hold besides: two bands of the screen's rows in memory and another in its picture, the
// picture under what moves read back, of the screen's size at most, and the movers' cells, at most four screens of
// them; on a large screen, past what the process may hold.
bool Renderer::Device::ComposesMovers() const {
    const double screen = 4.0 * _screenWidth * _screenHeight;
    const double band = 4.0 * _screenWidth * std::min(_screenHeight, kComposedBandRows);
    const double cells =
        std::min(RepeatedPictures::kKeptScreens * screen, 4.0 * static_cast<double>(RepeatedPictures::kMostKeptPixels));
    return _windowOrder && 3 * band + screen + cells <= kMostComposedBytes;
}

namespace {

// A band painted on a worker, or on the thread that shows it where no worker has begun it by then. The worker's job may
// outlive the frame: once the band is begun it does nothing.
class BandAhead {
public:
    template <class Paint>
    explicit BandAhead(Paint paint) : _begun(std::make_shared<std::atomic<bool>>(false)) {
        std::promise<double> promise;
        _painted = promise.get_future();
        WorkerPool::Shared().Run([begun = _begun, paint, promise = std::move(promise)]() mutable {
            if (!begun->exchange(true)) promise.set_value(paint());
        });
    }

    template <class Paint>
    double Painted(const Paint& paint) {
        return _begun->exchange(true) ? _painted.get() : paint();
    }

private:
    std::shared_ptr<std::atomic<bool>> _begun;
    std::future<double> _painted;
};

}  // namespace

bool Renderer::Device::ComposeMovers(const DrawList& moving, const Surface& between, const MoverParts& parts) {
    if (!ComposesMovers() || between.regions.empty() || between.base.picture != _under.get() || !_under ||
        !ReadUnder()) {
        return false;
    }
    const Scissor box = BoundsOf(between.regions);
    if (!Contains(_stillBox, box)) return false;
    const std::optional<std::vector<HeldRun>> outside = HeldRuns(parts.outsideList, parts.outside);
    if (!outside) return false;
    std::vector<std::vector<HeldRun>> within;
    for (std::size_t i = 0; i < parts.withinLists.size(); ++i) {
        std::optional<std::vector<HeldRun>> held = HeldRuns(parts.withinLists[i], parts.within[i]);
        if (!held || !HoldsCells(_repeated.Areas()[i], parts.within[i])) return false;
        within.push_back(std::move(*held));
    }
    std::vector<Scissor> bands;
    for (int bottom = box.bottom; bottom < box.top; bottom += kComposedBandRows) {
        const Scissor band{box.left, bottom, box.right, std::min(bottom + kComposedBandRows, box.top)};
        if (!Within(between.regions, std::span(&band, 1)).empty()) bands.push_back(band);
    }
    // Each band after the first is painted on a worker into the other memory while this thread shows the one before.
    const std::array<ComposedFrame*, 2> frames = {&MoversBand(0), &MoversBand(1)};
    const auto paint = [&](std::size_t i) {
        ComposedFrame& frame = *frames[i % 2];
        frame.bottom = bands[i].bottom;
        return PaintBand(bands[i], frame, between, parts, *outside, within);
    };
    double pixels = 0;
    std::optional<BandAhead> ahead;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const auto paintThis = [&paint, i] { return paint(i); };
        pixels += ahead ? ahead->Painted(paintThis) : paintThis();
        ahead.reset();
        if (i + 1 < bands.size()) ahead.emplace([&paint, i] { return paint(i + 1); });
        ShowBand(bands[i], *frames[i % 2], between);
    }
    if (painted) *painted = {.copied = AreaOf(between.regions), .composed = pixels};
    return true;
}

// Made anew, as when what changes reaches farther, it would be read into fresh pages, which the game's thread zeroes
// one at a time: 0.6 to 6 ms for 8 MB at 1920x1080, in the frame after the one that painted it (in a fight, that of a
// pan's second readying step). A worker makes them ready meanwhile.
bool Renderer::Device::ReadUnder() {
    if (ReadPixels(*_under)) return true;
    const auto bytes = static_cast<std::size_t>(_under->targetWidth) * _under->targetHeight * 4;
    if (_under->pixels.bytes.size() != bytes) MemoryForReadBack(*_under);
    return false;
}

// The band's parts painted in memory: the areas' cells from their slots, elsewhere the picture under what moves, then
// the triangles over each part.
double Renderer::Device::PaintBand(const Scissor& band, ComposedFrame& frame, const Surface& between,
                                   const MoverParts& parts, std::span<const HeldRun> outside,
                                   std::span<const std::vector<HeldRun>> within) const {
    const std::span<const Scissor> whole(&band, 1);
    std::vector<std::vector<Scissor>> withinBand;
    for (std::size_t i = 0; i < parts.within.size(); ++i) {
        withinBand.push_back(Within(parts.within[i], whole));
        CopyHeldCells(_repeated.Areas()[i], withinBand.back(), frame);
    }
    double pixels = 0;
    for (const Scissor& part : Within(parts.outside, whole)) {
        CopyHeldRows(_under->pixels, between.base.x, between.base.y, frame, part);
        pixels += PaintHeld(outside, frame, part);
    }
    for (std::size_t i = 0; i < withinBand.size(); ++i) {
        for (const Scissor& part : withinBand[i]) pixels += PaintHeld(within[i], frame, part);
    }
    return pixels;
}

// The regions' rows within the band uploaded and copied into the window.
void Renderer::Device::ShowBand(const Scissor& band, const ComposedFrame& frame, const Surface& between) {
    const std::vector<Scissor> regions = Within(between.regions, std::span(&band, 1));
    GpuTexture& picture = MoversPicture();
    UploadRows(picture, frame, regions);
    CopyInto({&picture, 0, band.bottom}, between, regions);
}

ComposedFrame& Renderer::Device::MoversBand(int turn) {
    _moversUnused = 0;
    const int rows = std::min(_screenHeight, kComposedBandRows);
    ComposedFrame& band = _moversBands[static_cast<std::size_t>(turn)];
    if (band.width != _screenWidth || band.height != rows) {
        band = {_screenWidth, rows, std::vector<std::uint8_t>(static_cast<std::size_t>(_screenWidth) * rows * 4)};
    }
    return band;
}

// One picture serves every band: the window's copy from it ends before the next band's upload, since no draw comes
// between them.
GpuTexture& Renderer::Device::MoversPicture() {
    const int rows = std::min(_screenHeight, kComposedBandRows);
    if (!_moversPicture || _moversPicture->targetWidth != _screenWidth || _moversPicture->targetHeight != rows) {
        targetsDropped = targetsDropped || _moversPicture;
        _moversPicture = NewTexture({.smooth = false});
        _moversPicture->windowOrder = true;
        MakeTarget(*_moversPicture, _screenWidth, rows);
    }
    return *_moversPicture;
}

// Kept for a second of frames that compose none.
void Renderer::Device::LetMoversBandGo() {
    constexpr int kUnusedFramesKeeping = 60;
    if ((_moversBands[0].bytes.empty() && !_moversPicture) || ++_moversUnused <= kUnusedFramesKeeping) return;
    _moversBands = {};
    targetsDropped = targetsDropped || _moversPicture;
    _moversPicture.reset();
}

}  // namespace qv
