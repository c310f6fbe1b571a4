// Masks drawn into a window that has no stencil.
#include <span>
#include <vector>

#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {

// The window has no stencil, which would cost as much memory as its picture for the few frames that draw masks into
// it. The parts of its regions where masks draw are painted into a picture of their own that has one, and copied in;
// the rest are painted straight into the window. False when no mask draws within the regions.
bool Renderer::Device::DrawMaskedApart(const DrawList& list, const Surface& window, std::span<const Scissor> regions,
                                       const Scissor& masked) {
    std::vector<Scissor> inside, outside;
    for (const Scissor& region : regions) {
        const Scissor part = Intersection(region, masked);
        if (IsEmpty(part)) {
            outside.push_back(region);
            continue;
        }
        inside.push_back(part);
        AddOutside(region, masked, outside);
    }
    if (inside.empty()) return false;
    if (!outside.empty())
        Draw(list, {window.target, window.width, window.height, window.clearAlpha, outside, window.base});
    Scissor reach = inside.front();
    for (const Scissor& part : inside) reach = Union(reach, part);
    GpuTexture& picture = ApartPicture(reach.right - reach.left, reach.top - reach.bottom);
    Draw(list,
         {&picture, window.width, window.height, window.clearAlpha, inside, window.base, reach.left, reach.bottom});
    CopyToWindow({&picture, reach.left, reach.bottom}, inside);
    return true;
}

GpuTexture& Renderer::Device::ApartPicture(int width, int height) {
    _apartUnused = 0;
    if (!_apart || _apart->targetWidth < width || _apart->targetHeight < height) {
        targetsDropped = targetsDropped || _apart;
        _apart = NewTexture({.smooth = false});
        _apart->MakeTarget(width, height);
    }
    return *_apart;
}

}  // namespace qv
