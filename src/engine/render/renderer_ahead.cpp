// Render targets painted ahead of the frames that show them, as a pan's layers in the frames before it: a large one
// is painted in bands of rows over as many frames, so that no frame paints it whole, and what a frame paints ahead is
// held to a share of its own. Each band is the target's whole list drawn within the band's rows, so that every pixel
// comes out as painted whole. The files' pictures that a band needs and the graphics card does not keep are read on
// the workers first, while the frames go on.
#include <algorithm>
#include <variant>

#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// A frame's pixels into targets, those painted whole included, beyond which it paints none ahead. A pan's layers'
// pictures cost the software rasteriser 7 to 19 ns of processor time a pixel.
constexpr double kAheadPixelsAFrame = 1.2e6;
// A band of fewer rows would cost its pass more than its pixels.
constexpr int kFewestAheadRows = 64;

}  // namespace

void Renderer::Device::PaintTarget(TextureState& texture, bool fresh) {
    GpuTexture& gpu = *texture.gpu;
    const auto& target = std::get<TargetSource>(texture.source);
    const DrawList& picture = target.picture;
    const int from = gpu.aheadVersion == texture.version ? gpu.aheadRows : 0;
    bool added = false;
    if (from > 0) {
        if (from < texture.height) PaintRows(texture, from, texture.height);
    } else {
        added = !fresh && target.extendedRuns > 0 && gpu.version + 1 == texture.version;
        if (added) {
            PaintAdded(target, {.target = &gpu, .width = texture.width, .height = texture.height, .filled = true});
        } else if (!ComposeTarget(texture)) {
            Draw(picture, {&gpu, texture.width, texture.height});
        }
        PaintedIntoTarget(static_cast<double>(texture.width) * texture.height);
    }
    gpu.version = texture.version;
    gpu.pixelsCurrent = false;
    gpu.paintedFrame = _windowFrame;
    // A picture painted over its last is read back into the memory that held that one.
    if (texture.options.keptInMemory && _windowOrder) added ? ReadAgain(gpu) : ReadAhead(gpu);
    texture.rows = PaintedRows(picture, texture.width, texture.height);
}

bool Renderer::Device::PaintBandAhead(TextureState& texture) {
    // A band that would wait for a file's picture to be read waits for a later frame instead.
    if (!FilesReadAhead(std::get<TargetSource>(texture.source).picture, texture.width, texture.height)) return false;
    GpuTexture& gpu = *texture.gpu;
    if (gpu.aheadVersion != texture.version) {
        gpu.aheadVersion = texture.version;
        gpu.aheadRows = 0;
    }
    const int left = texture.height - gpu.aheadRows;
    const double own = texture.options.aheadPixelsAFrame > 0 ? texture.options.aheadPixelsAFrame : kAheadPixelsAFrame;
    const int rows = std::min(left, static_cast<int>(std::max(std::min(PixelsLeftAhead(), own), 0.0) / texture.width));
    if (rows < std::min(left, kFewestAheadRows)) return false;
    PaintRows(texture, gpu.aheadRows, gpu.aheadRows + rows);
    gpu.aheadRows += rows;
    return gpu.aheadRows == texture.height;
}

void Renderer::Device::PaintRows(TextureState& texture, int from, int to) {
    const Scissor band{0, from, texture.width, to};
    Draw(std::get<TargetSource>(texture.source).picture, {.target = texture.gpu.get(),
                                                          .width = texture.width,
                                                          .height = texture.height,
                                                          .regions = std::span(&band, 1)});
    texture.gpu->pixelsCurrent = false;
    PaintedIntoTarget(static_cast<double>(texture.width) * (to - from));
}

// Only a target that no room waits for is kept, since its storage would be fresh pages: a pan's back layer's, which
// comes first, and not the layers' picture at a pan's end, which takes the room that the light's made. Every pixel of
// the kept storage is painted again: each band, and a picture painted whole, clears what it paints.
bool Renderer::Device::TakeKeptTarget(TextureState& texture) {
    if (_room.IsOpen() || _nextTargetRoom.IsOpen()) return false;
    GpuTexture& gpu = *texture.gpu;
    gpu.keptOnceGivenUp = true;
    const std::optional<GpuContext::Objects> kept = _context->TakeKept(texture.width, texture.height, gpu.windowOrder);
    if (!kept) return false;
    _targetSizes.Made(texture.width, texture.height);
    glDeleteTextures(1, &gpu.name);
    gpu.name = kept->texture;
    gpu.framebuffer = kept->framebuffer;
    gpu.stencil = kept->stencil;
    gpu.targetWidth = texture.width;
    gpu.targetHeight = texture.height;
    SetSampling(gpu, texture.options);
    return true;
}

void Renderer::Device::ForgetKeptTarget() { _context->LetKeptGo(); }

double Renderer::Device::PixelsLeftAhead() {
    if (_targetPixelsFrame != _windowFrame) {
        _targetPixelsFrame = _windowFrame;
        _targetPixels = 0;
    }
    return kAheadPixelsAFrame - _targetPixels;
}

void Renderer::Device::PaintedIntoTarget(double pixels) {
    PixelsLeftAhead();
    _targetPixels += pixels;
}

}  // namespace qv
