// The layers' picture under the battle's scenery read back in bands, one a frame once the frame is shown, from the
// second frame after the rasteriser painted the scenery whole (as a fight begins) to the first step of its shafts,
// which paints the scenery in memory over it: read there whole, that picture took 1.3 to 1.8 ms of the step's thread
// (1992x1152 at 1920x1080), in a frame that stepped the shafts and shook the screen too.
#include <algorithm>
#include <ctime>
#include <utility>

#include "engine/async/worker_pool.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// Near half of the scenery's picture at 1920x1080 a frame, in frames that took little of the game's thread: the
// fight's first shaft step comes a few frames in, after shaken frames of 4 to 7 ms, and a band after each of those
// took the heaviest over 8 by the wall clock on a busy machine, whose load takes the lightest from 3.8 to 5. Under the
// million pixels from which the pool splits the runs' measure, whose parts wait at a frame's end for workers paging in
// fresh memory.
constexpr double kUnderPixelsAFrame = 1e6;
constexpr double kMostFrameMs = 5.5;

double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Its memory still holds the rows read so far, not handed on to another picture since.
bool HoldsItsRows(const GpuTexture& gpu) {
    const KeptPixels& pixels = gpu.pixels;
    return pixels.width == gpu.targetWidth && pixels.height == gpu.targetHeight &&
           pixels.bytes.size() == static_cast<std::size_t>(pixels.width) * pixels.height * 4 &&
           pixels.runStarts.size() == static_cast<std::size_t>(pixels.height) + 1;
}

}  // namespace

void Renderer::Device::AskUnderAhead(const std::shared_ptr<GpuTexture>& painted) {
    if (_drawDepth < 2 || painted->cell || painted->pixelsCurrent) return;
    _underAhead = {painted, painted->version, 0, _underAhead.frameEnd};
}

// Where it is still as painted, in a frame whose end no other step takes, nor its painting or another picture's whole,
// nor the frame after its painting: a fight's first frame, which prepares what the fight shows first, took 7.5 to 8 ms
// of the game's thread already.
void Renderer::Device::ReadUnderAhead() {
    // The game's thread's time since the last frame's end, this frame's own.
    const double frameMs = ThreadMs() - std::exchange(_underAhead.frameEnd, ThreadMs());
    const std::shared_ptr<GpuTexture> under = _underAhead.under.lock();
    if (!under) return;
    GpuTexture& gpu = *under;
    if (gpu.version != _underAhead.version || gpu.pixelsCurrent || (_underAhead.rows > 0 && !HoldsItsRows(gpu))) {
        _underAhead = {.frameEnd = _underAhead.frameEnd};
        return;
    }
    const std::uint64_t shown = _windowFrame - 1;
    if (gpu.paintedFrame + 1 >= shown || _paintedWholeFrame == shown || _stepAheadFrame == shown ||
        !_bandsAfterFrame.empty() || frameMs > kMostFrameMs) {
        return;
    }
    KeptPixels& pixels = gpu.pixels;
    if (_underAhead.rows == 0) {
        pixels.width = gpu.targetWidth;
        pixels.height = gpu.targetHeight;
        if (gpu.pixelsMemory.valid()) pixels.bytes = WorkerPool::Shared().Await(gpu.pixelsMemory);
        pixels.bytes.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
        // Rows with no runs yet, so that each band measures its own rows alone: all of them measured with the first,
        // on the workers, waited at a busy frame's end for those that page in new memory.
        if (pixels.runStarts.size() != static_cast<std::size_t>(pixels.height) + 1) {
            pixels.runs.clear();
            pixels.runStarts.assign(static_cast<std::size_t>(pixels.height) + 1, 0);
        }
    }
    const int rows = std::max(1, static_cast<int>(kUnderPixelsAFrame / std::max(pixels.width, 1)));
    const int from = _underAhead.rows, to = std::min(from + rows, pixels.height);
    ReadUnderRows(gpu, from, to);
    // As the frame left it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _underAhead.frameEnd = ThreadMs();
}

bool Renderer::Device::ReadRestOfUnderAhead(GpuTexture& target) {
    if (_underAhead.under.lock().get() != &target || _underAhead.rows == 0) return false;
    if (target.version != _underAhead.version || !HoldsItsRows(target)) {
        _underAhead = {.frameEnd = _underAhead.frameEnd};
        return false;
    }
    ReadUnderRows(target, _underAhead.rows, target.pixels.height);
    return true;
}

void Renderer::Device::ReadUnderRows(GpuTexture& target, int from, int to) {
    const DrawList::Scissor band{0, from, target.pixels.width, to};
    ReadRegions(target, std::span(&band, 1));
    _underAhead.rows = to;
    target.pixelsCurrent = to == target.pixels.height;
    if (target.pixelsCurrent) _underAhead = {.frameEnd = _underAhead.frameEnd};
}

}  // namespace qv
