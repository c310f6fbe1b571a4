// The moving shapes painted between the kept still pictures, where the pictures of movers that come back, as the
// menu's breathing heroes, are copied instead of painted.
#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "engine/render/changed_regions.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// The parts of the regions within the area's cells.
std::vector<Scissor> PartsWithin(std::span<const Scissor> regions, const RepeatedPictures::Area& area) {
    std::vector<Scissor> parts;
    for (const Scissor& region : regions) {
        if (!Overlap(region, area.pixels)) continue;
        for (const Scissor& cells : area.cells) {
            if (const Scissor part = Intersection(region, cells); !IsEmpty(part)) parts.push_back(part);
        }
    }
    return parts;
}

// The parts of the regions outside every area. Cells that no part meets would leave every part as it is, in its place,
// and most of an area's rows of cells lie beyond the few regions near them: only the others cut.
std::vector<Scissor> PartsOutside(std::span<const Scissor> regions, std::span<const RepeatedPictures::Area> areas) {
    std::vector<Scissor> parts(regions.begin(), regions.end());
    std::vector<Scissor> left;
    const auto meets = [&](const Scissor& cells) {
        return std::ranges::any_of(parts, [&](const Scissor& part) { return Overlap(part, cells); });
    };
    for (const RepeatedPictures::Area& area : areas) {
        if (!meets(area.pixels)) continue;
        for (const Scissor& cells : area.cells) {
            if (!meets(cells)) continue;
            left.clear();
            for (const Scissor& part : parts) AddOutside(part, cells, left);
            parts.swap(left);
        }
    }
    return parts;
}

// Of the moving triangles that `keep` holds, those of the list followed, which the counts of moving and still shapes
// are made of, and whether each has stood still.
struct Counted {
    DrawList list;
    std::vector<std::uint8_t> still;
};

Counted CountedOf(const DrawList& moving, std::span<const std::uint8_t> keep, std::span<const std::uint8_t> still) {
    Counted counted;
    std::vector<std::uint8_t> kept(keep.begin(), keep.end());
    for (std::size_t i = still.size(); i < kept.size(); ++i) kept[i] = 0;
    counted.list.AssignTriangles(moving, kept);
    for (std::size_t i = 0; i < still.size() && i < kept.size(); ++i) {
        if (kept[i]) counted.still.push_back(still[i]);
    }
    return counted;
}

// Read back once, as it is kept, so that the cells where two of its pictures show the same are known: in the picture's
// own order of bytes, which the driver copies as they stand instead of converting each pixel, into bytes left unset
// until then.
std::vector<std::uint64_t> CellPixelsOf(const GpuTexture& picture, const Scissor& pixels, PixelBytes& bytes) {
    bytes.resize(static_cast<std::size_t>(picture.targetWidth) * picture.targetHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    glReadPixels(0, 0, picture.targetWidth, picture.targetHeight, picture.windowOrder ? GL_BGRA_EXT : GL_RGBA,
                 GL_UNSIGNED_BYTE, bytes.data());
    return RepeatedPictures::CellPixels(bytes, pixels);
}

std::vector<std::uint8_t> Not(std::vector<std::uint8_t> keep) {
    for (std::uint8_t& kept : keep) kept = kept ? 0 : 1;
    return keep;
}

}  // namespace

// A breath's step changes few of its figure's cells: of what the regions reach, those that a kept picture shows as the
// window shows them already are left out.
std::vector<Scissor> Renderer::Device::FollowMovers(const DrawList& moving, std::size_t movingTriangles,
                                                    std::span<const Scissor> regions) {
    if (std::exchange(_stillRepainted, false)) RenewMoversPictures();
    _repeated.Follow(moving, _still.Under(), regions, _stillBox, _screenWidth, _screenHeight, movingTriangles,
                     _still.MovingStill());
    return RepeatedPictures::Cut(regions, _repeated.Unchanged(moving, regions), 2 * kMostChangedRegions);
}

void Renderer::Device::DrawMovers(DrawList& moving, const Surface& shown, std::size_t movingTriangles) {
    const std::vector<Scissor> changed = FollowMovers(moving, movingTriangles, shown.regions);
    Surface between = shown;
    if (!shown.regions.empty()) {
        if (changed.empty()) {
            if (painted) painted = PaintedPixels();
            return;
        }
        between.regions = changed;
        if (painted) painted->over = OverArea(changed);
        if (painted) painted->copied = AreaOf(changed);
    }
    if (_repeated.Areas().empty()) {
        if (ComposeMovers(moving, between, {between.regions, moving, {}, {}})) return;
        return DrawCounted(moving, between);
    }
    std::size_t triangles = 0;
    for (const DrawList::Run& run : moving.Runs()) triangles += run.indexCount / 3;
    KeepMoversPictures(moving, between.base);
    std::vector<std::vector<Scissor>> within;
    for (const RepeatedPictures::Area& area : _repeated.Areas()) within.push_back(PartsWithin(between.regions, area));
    const std::vector<Scissor> outsideParts = PartsOutside(between.regions, _repeated.Areas());
    const std::vector<std::uint8_t> outsideKeep = Not(_repeated.WithinAreas(triangles));
    std::vector<std::vector<std::uint8_t>> followingKeep;
    for (const RepeatedPictures::Area& area : _repeated.Areas())
        followingKeep.push_back(_repeated.Following(area, triangles));
    if (ComposeOrDrawMovers(moving, between, outsideParts, outsideKeep, within, followingKeep)) return;
    const std::span<const std::uint8_t> still = _still.MovingStill().first(movingTriangles);
    if (painted) *painted = {.copied = painted->copied, .over = painted->over};
    // Where memory alone holds the kept cells, the rasteriser paints the movers over their areas too: the very pixels
    // that the cells hold, for the few frames that it paints, instead of textures of every page made for them.
    if (CellPagesHeldOnly()) return DrawPart(moving, std::vector<std::uint8_t>(triangles, 1), between, still);
    // Every copy goes before any painting: the kept pictures' into their areas, the one under what moves elsewhere.
    for (std::size_t i = 0; i < _repeated.Areas().size(); ++i) {
        if (!within[i].empty()) CopyKeptCells(_repeated.Areas()[i], between, within[i]);
    }
    Surface outside = between;
    outside.regions = outsideParts;
    DrawPart(moving, outsideKeep, outside, still);
    for (std::size_t i = 0; i < _repeated.Areas().size(); ++i) {
        Surface area = between;
        area.regions = within[i];
        area.base = {};
        area.filled = true;
        DrawPart(moving, followingKeep[i], area, still);
    }
}

// The parts' triangles, as the rasteriser would paint each part, composed in memory where they may be.
bool Renderer::Device::ComposeOrDrawMovers(const DrawList& moving, const Surface& between,
                                           std::span<const Scissor> outside, std::span<const std::uint8_t> outsideKeep,
                                           std::span<const std::vector<Scissor>> within,
                                           std::span<const std::vector<std::uint8_t>> followingKeep) {
    if (!ComposesMovers()) return false;
    DrawList outsideList;
    outsideList.AssignTriangles(moving, outsideKeep);
    std::vector<DrawList> withinLists(within.size());
    for (std::size_t i = 0; i < within.size(); ++i) withinLists[i].AssignTriangles(moving, followingKeep[i]);
    return ComposeMovers(moving, between, {outside, outsideList, within, withinLists});
}

// Of the picture over what moves, what the regions show.
double Renderer::Device::OverArea(std::span<const Scissor> regions) const {
    double area = 0;
    for (const OverPart& part : _overParts) {
        for (const Scissor& region : regions) area += qv::Area(Intersection(part.pixels, region));
    }
    return area;
}

void Renderer::Device::ForgetMoversPictures() {
    LetNewPicturesGo(true);
    targetsDropped = targetsDropped || !_cellPages.empty();
    _repeated.Forget();
    _cellPages.clear();
    _heldCellPages.clear();
    _cellsHeld = true;
}

// Only those whose cells the picture under what moves paints as before stay.
void Renderer::Device::RenewMoversPictures() {
    _repeated.Renewed(_still.Under());
    FitCellPages();
}

void Renderer::Device::FitCellPages() {
    const std::size_t pages = _repeated.CellPages();
    if (_cellPages.size() > pages) {
        _cellPages.resize(pages);
        targetsDropped = true;
    }
    if (_heldCellPages.size() > pages) _heldCellPages.resize(pages);
    if (_cellPages.empty() && CellPagesHeldOnly()) return;
    while (_cellPages.size() < pages) {
        auto& page = _cellPages.emplace_back(NewTexture({.smooth = false}));
        page->windowOrder = _windowOrder;
        page->MakeTarget(KeptCells::kAcross * RepeatedPictures::kCell, KeptCells::kUp * RepeatedPictures::kCell);
    }
}

// The pictures new this frame are painted first, since a software rasteriser finishes what it was painting into the
// window before it paints a target that the window then reads. Each is painted whole, and those of its cells that no
// slot holds yet are copied into slots; its target and bytes then serve the next new picture there.
void Renderer::Device::KeepMoversPictures(const DrawList& moving, const Base& under) {
    std::vector<std::vector<std::uint64_t>> cellPixels;
    std::vector<Scissor> areas;
    for (const RepeatedPictures::Area& area : _repeated.Areas()) {
        if (!area.keep) continue;
        DrawList picture;
        picture.AssignTriangles(moving, _repeated.InPicture(area));
        const std::size_t index = areas.size();
        // A new target is clear; a kept one is painted over whole only where the picture under what moves reaches.
        const bool covered = under.picture && Contains({under.x, under.y, under.x + under.picture->targetWidth,
                                                        under.y + under.picture->targetHeight},
                                                       area.pixels);
        GpuTexture& kept =
            NewPicture(index, area.pixels.right - area.pixels.left, area.pixels.top - area.pixels.bottom, !covered);
        Draw(picture, {.target = &kept,
                       .width = _screenWidth,
                       .height = _screenHeight,
                       .clearAlpha = 1,
                       // Whole: cut to the rows of its cells, a turned shape's new edges would leave a pixel on them
                       // painted unlike the window paints it. Only the cells are ever copied out.
                       .regions = std::span(&area.pixels, 1),
                       .base = under,
                       .x = area.pixels.left,
                       .y = area.pixels.bottom});
        cellPixels.push_back(CellPixelsOf(kept, area.pixels, _newPicturesRead[index]));
        areas.push_back(area.pixels);
    }
    const std::vector<RepeatedPictures::Fresh> fresh = _repeated.Kept(cellPixels);
    if (areas.empty()) return;
    FitCellPages();
    CopyFreshCells(fresh, std::span(_newPictures).first(areas.size()), areas,
                   std::span(_newPicturesRead).first(areas.size()));
}

// The one of the frame's new pictures at that place, of that size, painted over whole: one of another size goes.
GpuTexture& Renderer::Device::NewPicture(std::size_t index, int width, int height, bool clear) {
    _newPicturesUnused = 0;
    if (_newPictures.size() <= index) {
        _newPictures.resize(index + 1);
        _newPicturesRead.resize(index + 1);
    }
    std::shared_ptr<GpuTexture>& picture = _newPictures[index];
    if (!picture || picture->targetWidth != width || picture->targetHeight != height || clear) {
        targetsDropped = targetsDropped || picture;
        picture = NewTexture({.smooth = false});
        picture->windowOrder = _windowOrder;
        picture->MakeTarget(width, height);
    }
    return *picture;
}

void Renderer::Device::LetNewPicturesGo(bool now) {
    constexpr int kUnusedFramesKeeping = 60;
    if (_newPictures.empty() || (!now && ++_newPicturesUnused <= kUnusedFramesKeeping)) return;
    _newPictures.clear();
    _newPicturesRead.clear();
    targetsDropped = true;
}

namespace {

// Where a slot lies in its page, in pixels.
std::pair<int, int> SlotCorner(std::uint32_t slot) {
    const std::uint32_t within = slot % KeptCells::kPerPage;
    return {static_cast<int>(within % KeptCells::kAcross) * RepeatedPictures::kCell,
            static_cast<int>(within / KeptCells::kAcross) * RepeatedPictures::kCell};
}

}  // namespace

void Renderer::Device::CopyFreshCells(std::span<const RepeatedPictures::Fresh> fresh,
                                      std::span<const std::shared_ptr<GpuTexture>> pictures,
                                      std::span<const Scissor> areas, std::span<const PixelBytes> read) {
    glDisable(GL_SCISSOR_TEST);
    for (const RepeatedPictures::Fresh& cell : fresh) {
        const Scissor& area = areas[cell.picture];
        const auto [x, y] = SlotCorner(cell.slot);
        const Scissor& from = cell.pixels;
        if (ComposesMovers()) {
            HoldCell(read[cell.picture], area, from, cell.slot);
        } else {
            _cellsHeld = false;
        }
        if (_cellPages.empty()) continue;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pictures[cell.picture]->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _cellPages[cell.slot / KeptCells::kPerPage]->framebuffer);
        glBlitFramebuffer(from.left - area.left, from.bottom - area.bottom, from.right - area.left,
                          from.top - area.bottom, x, y, x + (from.right - from.left), y + (from.top - from.bottom),
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

// A cell's pixels as its picture was read back, rows from the bottom, into its slot's page in memory.
void Renderer::Device::HoldCell(std::span<const std::uint8_t> picture, const Scissor& area, const Scissor& pixels,
                                std::uint32_t slot) {
    constexpr int kPageWidth = KeptCells::kAcross * RepeatedPictures::kCell;
    constexpr int kPageRows = KeptCells::kUp * RepeatedPictures::kCell;
    const std::size_t page = slot / KeptCells::kPerPage;
    if (_heldCellPages.size() <= page) _heldCellPages.resize(page + 1);
    std::vector<std::uint8_t>& bytes = _heldCellPages[page];
    bytes.resize(static_cast<std::size_t>(kPageWidth) * kPageRows * 4);
    const auto [x, y] = SlotCorner(slot);
    const int areaWidth = area.right - area.left;
    for (int row = pixels.bottom; row < pixels.top; ++row) {
        const std::size_t from =
            (static_cast<std::size_t>(row - area.bottom) * areaWidth + (pixels.left - area.left)) * 4;
        const std::size_t to =
            (static_cast<std::size_t>(kPageRows - 1 - (y + row - pixels.bottom)) * kPageWidth + x) * 4;
        std::memcpy(bytes.data() + to, picture.data() + from, static_cast<std::size_t>(pixels.right - pixels.left) * 4);
    }
}

bool Renderer::Device::CellPagesHeldOnly() const { return _cellsHeld && ComposesMovers(); }

// Neighbouring cells whose slots lie side by side in a page are copied as one.
void Renderer::Device::CopyKeptCells(const RepeatedPictures::Area& area, const Surface& surface,
                                     std::span<const Scissor> parts) {
    constexpr int kCell = RepeatedPictures::kCell;
    for (const Scissor& part : parts) {
        for (int row = part.bottom / kCell; row * kCell < part.top; ++row) {
            const Scissor band{part.left, std::max(part.bottom, row * kCell), part.right,
                               std::min(part.top, (row + 1) * kCell)};
            int column = band.left / kCell;
            while (column * kCell < band.right) {
                const std::uint32_t first = _repeated.SlotAt(area, column, row);
                int last = column;
                while (first != KeptCells::kNone && (last + 1) * kCell < band.right &&
                       _repeated.SlotAt(area, last + 1, row) == first + static_cast<std::uint32_t>(last + 1 - column) &&
                       (first % KeptCells::kAcross) + (last + 1 - column) < KeptCells::kAcross)
                    ++last;
                if (first != KeptCells::kNone) {
                    const auto [x, y] = SlotCorner(first);
                    const Scissor run{std::max(band.left, column * kCell), band.bottom,
                                      std::min(band.right, (last + 1) * kCell), band.top};
                    const Base page{_cellPages[first / KeptCells::kPerPage].get(), column * kCell - x, row * kCell - y};
                    CopyInto(page, surface, std::span(&run, 1));
                }
                column = last + 1;
            }
        }
    }
}

// The moving triangles that `keep` holds, within the surface's regions, counted with the moving and still shapes.
void Renderer::Device::DrawPart(const DrawList& moving, std::span<const std::uint8_t> keep, const Surface& surface,
                                std::span<const std::uint8_t> still) {
    if (surface.regions.empty()) return;
    DrawList part;
    part.AssignTriangles(moving, keep);
    if (surface.filled && part.IsEmpty()) return;
    if (painted) {
        const Counted counted = CountedOf(moving, keep, still);
        const PaintedPixels shapes = MovingPixels(counted.list, surface.regions, counted.still);
        painted->moving += shapes.moving;
        painted->still += shapes.still;
    }
    DrawCounted(part, surface);
}

}  // namespace qv
