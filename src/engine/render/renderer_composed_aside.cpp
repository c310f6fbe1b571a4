// The battle's scenery painted in memory at a step of its light shafts, on the workers while the game's thread goes on
// with the frame: the figures' atlas, what is left out unseen and the batches need none of it, and the first pass that
// reads the scenery, from memory or from its texture, waits for it there. Every band is queued from this thread at
// once: one job that parted them on a worker waited for two wakes in turn, which a real window's rasteriser threads
// made longer than the painting saved.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/async/worker_pool.h"
#include "engine/render/plain_triangles.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {

// What the bands share with the jobs that paint them, which may outlive the painting: a job whose band was begun
// already does nothing.
struct Renderer::Device::AsidePainting {
    std::shared_ptr<GpuTexture> under;
    int x = 0, y = 0;
    std::vector<PlainTriangle> triangles;
    std::vector<Scissor> regions;
    ComposedFrame* frame = nullptr;
    Scissor bounds{};
    int parts = 0;
    bool handedOver = false;
    std::vector<std::atomic<bool>> begun;
    std::vector<double> pixels;
    std::mutex mutex;
    std::condition_variable changed;
    int ended = 0;

    int RowOf(int part) const { return bounds.bottom + (bounds.top - bounds.bottom) * part / parts; }

    void Take(int part) {
        if (begun[static_cast<std::size_t>(part)].exchange(true)) return;
        pixels[static_cast<std::size_t>(part)] =
            PaintBandOver(under->pixels, x, y, triangles, regions, *frame, RowOf(part), RowOf(part + 1));
        const std::scoped_lock lock(mutex);
        ++ended;
        changed.notify_all();
    }
};

void Renderer::Device::PaintComposedAside(std::shared_ptr<GpuTexture> under, int x, int y,
                                          std::vector<PlainTriangle> triangles, std::vector<Scissor> regions) {
    const Scissor bounds = BoundsOf(regions);
    if (bounds.top <= bounds.bottom) return;
    auto painting = std::make_shared<AsidePainting>();
    // Three bands a thread where it is split, taken in turn by whichever comes free: the shafts lie unevenly over the
    // rows, and even ones kept the moved picture's pass waiting for the slowest.
    constexpr int kBandsEach = 3;
    const int threads = BandsOver(triangles, bounds);
    painting->parts = threads > 1 ? std::min(threads * kBandsEach, bounds.top - bounds.bottom) : 1;
    painting->begun = std::vector<std::atomic<bool>>(static_cast<std::size_t>(painting->parts));
    painting->pixels.resize(static_cast<std::size_t>(painting->parts));
    painting->under = std::move(under);
    painting->x = x;
    painting->y = y;
    painting->triangles = std::move(triangles);
    painting->regions = std::move(regions);
    painting->frame = &_composedTarget.frame;
    painting->bounds = bounds;
    _composedAside = std::move(painting);
    if (!_composedAsideHeld) HandOverComposedAside();
}

// Queued only once the figures' atlas is painted, which the frame waits for: its bands so find the workers free, and
// nothing reads the scenery before the moved pass.
void Renderer::Device::HandOverComposedAside() {
    _composedAsideHeld = false;
    const std::shared_ptr<AsidePainting>& painting = _composedAside;
    if (!painting || painting->handedOver) return;
    painting->handedOver = true;
    const auto area = static_cast<double>(Area(painting->bounds));
    for (int part = 0; part < painting->parts; ++part)
        WorkerPool::Shared().Run([painting, part] { painting->Take(part); }, area);
}

// This thread paints the bands that no worker has begun, from the last back, and waits for the others.
void Renderer::Device::FinishComposing() {
    const std::shared_ptr<AsidePainting> painting = std::exchange(_composedAside, nullptr);
    if (!painting) return;
    for (int part = painting->parts - 1; part >= 0; --part) painting->Take(part);
    std::unique_lock lock(painting->mutex);
    painting->changed.wait(lock, [&] { return painting->ended == painting->parts; });
    double pixels = 0;
    for (const double part : painting->pixels) pixels += part;
    if (painted) composedIntoTargets += pixels;
}

void Renderer::Device::FinishComposingFor(const GpuTexture& picture) {
    if (!_composedAside) return;
    if (&picture == _composedAside->under.get() || &picture == _composedTarget.target.lock().get()) FinishComposing();
}

}  // namespace qv
