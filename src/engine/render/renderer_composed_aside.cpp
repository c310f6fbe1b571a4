// The battle's scenery painted in memory at a step of its light shafts, on the workers while the game's thread goes on
// with the frame: the figures' atlas, what is left out unseen and the batches need none of it, and the first pass that
// reads the scenery, from memory or from its texture, waits for it there.
#include <memory>
#include <utility>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/plain_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {

void Renderer::Device::PaintComposedAside(std::shared_ptr<GpuTexture> under, int x, int y,
                                          std::vector<PlainTriangle> triangles, std::vector<Scissor> regions) {
    ComposedFrame* frame = &_composedTarget.frame;
    const auto weight = static_cast<double>(Area(BoundsOf(regions)));
    _composedAside.under = under;
    _composedAside.painted = WorkerPool::Shared().Run(
        [under = std::move(under), x, y, triangles = std::move(triangles), regions = std::move(regions), frame] {
            return PaintOver(under->pixels, x, y, triangles, regions, *frame);
        },
        weight);
}

void Renderer::Device::FinishComposing() {
    if (!_composedAside.painted.valid()) return;
    const double pixels = WorkerPool::Shared().Await(_composedAside.painted);
    _composedAside.under.reset();
    if (painted) composedIntoTargets += pixels;
}

void Renderer::Device::FinishComposingFor(const GpuTexture& picture) {
    if (!_composedAside.painted.valid()) return;
    if (&picture == _composedAside.under.get() || &picture == _composedTarget.target.lock().get()) FinishComposing();
}

}  // namespace qv
