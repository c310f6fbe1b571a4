// What the renderer asks of the graphics driver, and what it does differently for a software rasteriser.
#include <string>

#include "base/strings.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

std::string DriverText(GLenum which) {
    const auto* text = reinterpret_cast<const char*>(glGetString(which));
    return text ? text : "";
}

bool IsSoftwareDriver() {
    const std::string name = DriverText(GL_RENDERER);
    return ContainsText(name, "llvmpipe") || ContainsText(name, "softpipe");
}

}  // namespace

// A software rasteriser copies a picture's rows as they stand into the window, which it keeps in BGRA from the top,
// only from a picture of that format and order of rows, whose framebuffer it must be told to keep so. Elsewhere a copy
// by rows saves nothing.
bool WindowRowsCopyAsTheyStand() {
    const std::string extensions = DriverText(GL_EXTENSIONS);
    return IsSoftwareDriver() && ContainsText(extensions, "GL_EXT_texture_format_BGRA8888") &&
           ContainsText(extensions, "GL_MESA_framebuffer_flip_y");
}

// A software rasteriser pays for every branch of a shader on every pixel, and little for a draw call.
int BestSlotCount() { return IsSoftwareDriver() ? 1 : Renderer::kHardwareSlots; }

std::string Renderer::DeviceName() const { return DriverText(GL_RENDERER); }

bool Renderer::IsSoftware() const { return IsSoftwareDriver(); }

std::string Renderer::ApiName() const { return DriverText(GL_VERSION); }

}  // namespace qv
