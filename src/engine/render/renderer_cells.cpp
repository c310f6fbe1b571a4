// Render targets that are cells of an atlas, painted together with the others of their atlas that changed.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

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

}  // namespace

// A target of an atlas's waits to be painted with the others that changed. A cell taken anew is cleared whole, with the
// clear texels round it, since it may have been another's.
void Renderer::Device::PrepareCell(TextureState& texture, TargetSource& target) {
    AtlasCell& cell = *target.cell;
    AtlasState& atlas = cell.Atlas();
    if (!atlas.gpu || atlas.gpu->context.expired() || atlas.gpu->targetHeight < atlas.height) {
        targetsDropped = targetsDropped || atlas.gpu;
        atlas.gpu = NewTexture({.smooth = atlas.smooth});
        atlas.gpu->windowOrder = _windowOrder;
        atlas.gpu->MakeTarget(atlas.width, std::max(atlas.height, 1));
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
        if (!regions.empty()) Draw(pictures, {&storage, whole.right, whole.top, 0, regions});
        // What a picture hides is known only once the pictures that it shows are painted, in this same pass.
        for (TextureState* texture : painted) {
            texture->rows =
                PaintedRows(std::get<TargetSource>(texture->source).picture, texture->width, texture->height);
        }
    }
}

}  // namespace qv
