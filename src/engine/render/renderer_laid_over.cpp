// What is laid over a frame's first layers composed in memory, as the figures, their shadows, the HUD and the texts
// over a pan's scenery: the composed picture is uploaded and copied into the window whole anyway, so each run over it
// that memory holds is painted there too, region by region up to the first that reads anything else, for a few
// nanoseconds of the workers' time a pixel against the 9 to 20 of a software rasteriser's program, and nothing more
// for the game's thread to copy.
#include <functional>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/picture_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {

using Scissor = DrawList::Scissor;

std::optional<Renderer::Device::PaintedFirst> Renderer::Device::LayOverComposed(const DrawList& list,
                                                                                std::span<const Scissor> regions,
                                                                                bool window) {
    PaintedFirst painted;
    std::vector<double> reached;
    std::vector<PaintedShape> shapes;
    if (!list.IsEmpty() && RunsOfVertices(list, painted.runOfVertex))
        FirstRunsInMemory(list, regions, painted.firstRuns, reached, shapes);
    if (shapes.empty()) {
        UploadComposed(regions);
        return std::nullopt;
    }
    ComposedFrame& frame = _composedFrame;
    const Scissor bounds = BoundsOf(regions);
    const int height = bounds.top - bounds.bottom;
    // Bands of about as much work each, the shapes lying unevenly over the rows.
    const int parts = std::max(
        1,
        std::min(PartsToSplit(static_cast<std::size_t>(AreaOfShapes(shapes, regions, painted.firstRuns)) * 8), height));
    std::vector<Scissor> reaches(shapes.size());
    std::ranges::transform(shapes, reaches.begin(), &PaintedShape::reach);
    const std::vector<int> edges = BandEdges(regions, parts, reaches);
    std::vector<double> counted(static_cast<std::size_t>(parts));
    WorkerPool::Shared().Split(parts, [&](int part) {
        const Scissor band{bounds.left, edges[static_cast<std::size_t>(part)], bounds.right,
                           edges[static_cast<std::size_t>(part) + 1]};
        for (std::size_t i = 0; i < regions.size(); ++i) {
            const Scissor within = Intersection(regions[i], band);
            if (IsEmpty(within)) continue;
            for (const PaintedShape& shape : shapes) {
                if (shape.run >= painted.firstRuns[i]) break;
                const Scissor reach = Intersection(within, shape.reach);
                if (!IsEmpty(reach))
                    counted[static_cast<std::size_t>(part)] +=
                        PaintShadedTriangle(shape.corners, shape.shading, frame, reach);
            }
        }
    });
    UploadComposed(regions);
    for (const double part : counted) painted.pixels += part;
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

}  // namespace qv
