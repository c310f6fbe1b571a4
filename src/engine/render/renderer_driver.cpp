// What the renderer asks of the graphics driver, and what it does differently for a software rasteriser.
#include <malloc.h>

#include <cstdio>
#include <string>

#include "base/strings.h"
#include "engine/async/worker_pool.h"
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

// A software rasteriser pays for every branch of a shader on every pixel, and little for a draw call.
int BestSlotCount() { return IsSoftwareDriver() ? 1 : Renderer::kHardwareSlots; }

bool PastScenesHoldTargets() { return IsSoftwareDriver(); }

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
    if (!budget.JustSettled() && ++_framesSinceCodeReleased < kFramesBetweenReleases) return;
    _framesSinceCodeReleased = 0;
    // The frames since the last pictures were loaded leave the allocator's arenas with free pages that it would keep.
    WorkerPool::Shared().Run([code = _compilerCode] {
        if (code) code->Release();
        malloc_trim(0);
    });
}

void Renderer::Device::RestoreCompilerCode() {
    if (_compilerCode) WorkerPool::Shared().Run([code = _compilerCode] { code->Restore(); });
}

std::string Renderer::DeviceName() const { return DriverText(GL_RENDERER); }

bool Renderer::IsSoftware() const { return IsSoftwareDriver(); }

std::string Renderer::ApiName() const { return DriverText(GL_VERSION); }

}  // namespace qv
