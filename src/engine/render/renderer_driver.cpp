// What the renderer asks of the graphics driver, and what it does differently for a software rasteriser.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/strings.h"
#include "engine/async/worker_pool.h"
#include "engine/render/free_heap.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

std::string DriverText(GLenum which) {
    const auto* text = reinterpret_cast<const char*>(glGetString(which));
    return text ? text : "";
}

bool IsSoftware(std::string_view renderer) {
    return ContainsText(renderer, "llvmpipe") || ContainsText(renderer, "softpipe");
}

bool IsSoftwareDriver() { return IsSoftware(DriverText(GL_RENDERER)); }

// A software rasteriser shares a frame's tiles of 64 pixels among its threads, and wakes every one of them for each
// scene, however little it paints: most find little to paint, and they wait for each other twice a scene. A fight's
// frames paint most of their pixels in memory, so each thread beyond the few that their scenes fill costs processor
// time for nothing; a screen's first frame, which the rasteriser paints whole, still comes later with fewer than a
// thread for every 250 thousand pixels.
constexpr long kPixelsAThread = 250'000;

// A framebuffer takes parameters from OpenGL ES 3.1 on; a context asked for 3.0 is often a later one.
bool TakesFramebufferParameters(std::string_view version) {
    int major = 0, minor = 0;
    const std::string text(version);
    return std::sscanf(text.c_str(), "OpenGL ES %d.%d", &major, &minor) == 2 &&
           (major > 3 || (major == 3 && minor >= 1));
}

}  // namespace

// A software rasteriser copies a picture's rows as they stand into the window, which it keeps in BGRA from the top,
// only from a picture of that format and order of rows, whose framebuffer it must be told to keep so. Elsewhere a copy
// by rows saves nothing.
bool WindowRowsCopyAsTheyStand(std::string_view renderer, std::string_view version, std::string_view extensions) {
    return IsSoftware(renderer) && TakesFramebufferParameters(version) &&
           ContainsText(extensions, "GL_EXT_texture_format_BGRA8888") &&
           ContainsText(extensions, "GL_MESA_framebuffer_flip_y");
}

bool WindowRowsCopyAsTheyStand() {
    return WindowRowsCopyAsTheyStand(DriverText(GL_RENDERER), DriverText(GL_VERSION), DriverText(GL_EXTENSIONS));
}

int Renderer::RasteriserThreads(unsigned cores, long pixels) {
    const long wanted = std::max(1L, (pixels + kPixelsAThread / 2) / kPixelsAThread);
    return cores == 0 ? 0 : static_cast<int>(std::min(static_cast<long>(cores), wanted));
}

// Mesa's software rasteriser reads its count of threads once, as the first window loads its library, and keeps it.
void Renderer::TuneRasteriser(long pixels) {
    const int threads = RasteriserThreads(std::thread::hardware_concurrency(), pixels);
    if (threads > 0) setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), /*overwrite=*/0);
}

// A software rasteriser pays for every branch of a shader on every pixel, and little for a draw call.
int BestSlotCount() { return IsSoftwareDriver() ? 1 : Renderer::kHardwareSlots; }

bool PastScenesHoldTargets() { return IsSoftwareDriver(); }

bool ReadsVerticesAtDraw() { return IsSoftwareDriver(); }

std::shared_ptr<LibraryCode> SoftwareCompilerCode() {
    return IsSoftwareDriver() ? std::make_shared<LibraryCode>("libLLVM") : nullptr;
}

// Mesa's software rasteriser compiles a shader by LLVM when a draw first needs it, as a new screen's first frames do,
// and runs none of LLVM's code while the screen goes on as it started: 45 MiB of it stayed mapped on the main menu.
// What a new screen maps again is mapped on a worker while the screen is built and its pictures decoded, since its
// first frame would pay 15 ms of the game's thread to fault it in a page at a time.
void Renderer::Device::ReleaseIdleMemoryWhenDue() {
    // A popup opened on a screen may compile shaders of its own: 20 seconds at 30 frames a second.
    constexpr int kFramesBetweenReleases = 600;
    // The frames since the last pictures were loaded leave the allocator's arenas with free pages that it would keep:
    // the process's size, looked at once a second, hands them back as soon as they come to a few MiB.
    constexpr int kFramesBetweenLooks = 30;
    const bool readied = (_nextTargetRoom.IsOpen() && !_roomWasOpen) || !_readAhead.empty();
    _roomWasOpen = _nextTargetRoom.IsOpen();
    // What was kept goes back as soon as no pan will take it, as on a screen after a fight that readies nothing.
    const bool keptUntilNow = _keptFree.Frame(readied);
    const bool keeping = _keptFree.Keeping();
    if (!budget.JustSettled() && ++_framesSinceCodeReleased < kFramesBetweenReleases) {
        if (keptUntilNow || (!keeping && _framesSinceCodeReleased % kFramesBetweenLooks == 0 &&
                             FreeHeap::Shared().GrewSinceHandBack(FreeHeap::Resident())))
            HandBackFreeMemory();
        return;
    }
    _framesSinceCodeReleased = 0;
    // Once a screen has settled, the code that the screens before it ran, the game's own and every library's, goes
    // too: what this one's frames run the kernel maps again from its cache of the files, a few runs of pages at a
    // fault.
    const bool settled = budget.JustSettled();
    WorkerPool::Shared().Run([code = _compilerCode, all = settled ? _allCode : nullptr, keeping] {
        if (code) code->Release();
        if (all) all->Release();
        if (!keeping) FreeHeap::Shared().HandBack();
    });
}

void Renderer::Device::HandBackFreeMemory() {
    if (_keptFree.Keeping()) return;
    WorkerPool::Shared().Run([] { FreeHeap::Shared().HandBack(); });
}

void Renderer::Device::RestoreCompilerCode() {
    if (_compilerCode) WorkerPool::Shared().Run([code = _compilerCode] { code->Restore(); });
}

std::string Renderer::DeviceName() const { return DriverText(GL_RENDERER); }

bool Renderer::IsSoftware() const { return IsSoftwareDriver(); }

std::string Renderer::ApiName() const { return DriverText(GL_VERSION); }

}  // namespace qv
