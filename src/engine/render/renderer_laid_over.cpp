// What is laid over a frame's first layers composed in memory, as the figures, their shadows, the HUD and the texts
// over a pan's scenery: the composed picture is uploaded and copied into the window whole anyway, so each run over it
// that memory holds is painted there too, region by region up to the first that reads anything else, for a few
// nanoseconds of the workers' time a pixel against the 9 to 20 of a software rasteriser's program, and nothing more
// for the game's thread to copy.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/picture_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// Into each region of the frame, over what it holds, the shapes of the runs before its first other one, on the
// workers' threads in bands of rows; returns the pixels of shapes painted.
double PaintShapesOver(std::span<const PaintedShape> shapes, std::span<const Scissor> regions,
                       std::span<const std::uint32_t> firstRuns, ComposedFrame& frame) {
    const Scissor bounds = BoundsOf(regions);
    // Painting a pixel costs some eight times what composing one does.
    constexpr double kPaintingWeight = 8;
    const double area = AreaOfShapes(shapes, regions, firstRuns);
    const int parts = std::clamp(PartsToSplit(static_cast<std::size_t>(area * kPaintingWeight)), 1,
                                 std::max(bounds.top - bounds.bottom, 1));
    std::vector<Scissor> reaches(shapes.size());
    std::ranges::transform(shapes, reaches.begin(), &PaintedShape::reach);
    std::vector<int> weights(shapes.size());
    std::ranges::transform(shapes, weights.begin(),
                           [](const PaintedShape& shape) { return PaintingWeight(shape.shading); });
    // Bands of about as much work each, the shapes lying unevenly over the rows.
    const std::vector<int> edges = BandEdges(regions, parts, reaches, weights);
    std::vector<double> counted(static_cast<std::size_t>(parts));
    WorkerPool::Shared().Split(parts, [&](int part) {
        const auto at = static_cast<std::size_t>(part);
        const Scissor band{bounds.left, edges[at], bounds.right, edges[at + 1]};
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const Scissor within = Intersection(regions[i], band);
            for (const PaintedShape& shape : shapes) {
                if (IsEmpty(within) || shape.run >= firstRuns[i]) break;
                const Scissor reach = Intersection(within, shape.reach);
                if (!IsEmpty(reach)) counted[at] += PaintShadedTriangle(shape.corners, shape.shading, frame, reach);
            }
        }
    });
    double sum = 0;
    for (const double part : counted) sum += part;
    return sum;
}

}  // namespace

std::optional<Renderer::Device::PaintedFirst> Renderer::Device::LayOverComposed(const DrawList& list,
                                                                                std::span<const Scissor> regions,
                                                                                bool window) {
    PaintedFirst painted;
    std::vector<double> reached;
    std::vector<PaintedShape> shapes;
    if (!list.IsEmpty() && RunsOfVertices(list, painted.runOfVertex)) {
        // The figures' atlas and the HUD's kept pictures that this frame's pass painted by the rasteriser, as a pan's
        // last frame paints the coming wave's, are read back for the runs that show them, once painted: handed over as
        // the layers were composed, they are by now, or nearly. So memory paints the figures, their plates and texts
        // too, where the rasteriser's program blended them at the frame's end.
        HoldCellsShown(list);
        _readsPrepared = true;
        FirstRunsInMemory(list, regions, painted.firstRuns, reached, shapes);
        _readsPrepared = false;
        const auto left = static_cast<std::uint32_t>(list.Runs().size());
        if (std::ranges::all_of(painted.firstRuns, [&](std::uint32_t run) { return run == left; })) RenewIdleScenes();
    }
    if (!shapes.empty()) painted.pixels = PaintShapesOver(shapes, regions, painted.firstRuns, _composedFrame);
    UploadComposed(regions);
    if (shapes.empty()) return std::nullopt;
    painted.regions.assign(regions.begin(), regions.end());
    painted.inMemory = regions.size();
    // The composed picture is copied into every region, as without the runs painted over it.
    painted.asBefore = painted.regions;
    if (this->painted && window) {
        this->painted->moving -= AreaOfShapes(shapes, regions, painted.firstRuns);
        this->painted->composed += painted.pixels;
    }
    return painted;
}

// Where the window's pass leaves the rasteriser nothing, what it would do before the pass's first draw and at the
// frame's end is done now, while the workers paint: the finish once the targets that the pass prepared are painted
// (`FinishScenesBefore`), which the reads above have waited for, and the old scenes renewed where two passes or more
// came since, or where the frame gave up targets, as the atlas grown at a second pan's end. The frame's end waited for
// those eight empty scenes, twice in that frame (1.0 to 1.2 ms each at 1920x1080).
void Renderer::Device::RenewIdleScenes() {
    const bool renew = std::exchange(targetsDropped, false) || (_pastScenesHoldTargets && _targetPasses > 1);
    if (_pastScenesHoldTargets && _targetPasses > 0) glFinish();
    if (_pastScenesHoldTargets) _targetPasses = 0;
    if (renew) ReleaseOldScenes();
}

void Renderer::Device::HoldCellsShown(const DrawList& list) {
    const auto cell = std::ranges::find_if(list.Runs(), [](const DrawList::Run& run) {
        const TextureState* texture = run.texture.State();
        return texture && texture->gpu && texture->gpu->cell && texture->gpu->storage;
    });
    if (cell == list.Runs().end()) return;
    const std::shared_ptr<GpuTexture> atlas = cell->texture.State()->gpu->storage;
    if (!atlas->windowOrder || _cellsHeldFor.lock() == atlas) return;
    const bool stale = CellsStaleIn(*atlas);
    ComposedFrame& frame = CellsFrame(*atlas);
    if (stale) {
        ReadBack(*atlas, frame, Unbroken(_cellsStale));
    } else {
        ReadBack(*atlas, frame);
    }
    _cellsHeldFor = atlas;
    _cellsStaleFor.reset();
    _cellsStale.clear();
}

}  // namespace qv
