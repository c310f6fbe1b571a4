#include "engine/render/renderer.h"

#include <malloc.h>

#include <memory>
#include <optional>

#include "engine/render/heap_room.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// About a second of motion, in which a new screen's popups and lessons show up.
constexpr int kNewScreenFrames = 60;

}  // namespace

Renderer::Device::Device(int slotCount) : _slotCount(slotCount) {
    glGenVertexArrays(1, &_vertexArray);
    glBindVertexArray(_vertexArray);
    for (StreamedBuffer* buffer : {&_vertexBuffer, &_slotBuffer, &_indexBuffer}) {
        glGenBuffers(1, &buffer->name);
        buffer->inPlace = ReadsVerticesAtDraw();
    }

    GpuProgram::DescribeVertices(_vertexBuffer.name, _slotBuffer.name);

    glGenSamplers(2, _largestOnly.data());
    glGenSamplers(2, _squarePixels.data());
    for (const bool repeat : {false, true}) {
        for (const GLuint sampler : {_largestOnly[repeat ? 1 : 0], _squarePixels[repeat ? 1 : 0]}) {
            for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
                glSamplerParameteri(sampler, axis, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
            }
            const GLint filter = sampler == _squarePixels[repeat ? 1 : 0] ? GL_NEAREST : GL_LINEAR;
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        }
    }

    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    windowStencil = stencilBits > 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Prepare(*_white.State());
    // Every program that a screen's first frame may need is made: the driver may give up what its compiler holds for
    // the process, as Mesa's built-in functions (about 6 MiB, made again at the next compilation, a few milliseconds).
    glReleaseShaderCompiler();
}

Renderer::Device::~Device() {
    ForgetComposedCopies();
    for (const StreamedBuffer* buffer : {&_vertexBuffer, &_slotBuffer, &_indexBuffer})
        glDeleteBuffers(1, &buffer->name);
    glDeleteSamplers(2, _largestOnly.data());
    glDeleteSamplers(2, _squarePixels.data());
    glDeleteVertexArrays(1, &_vertexArray);
}

void Renderer::TuneAllocator() {
    // Left to tune itself, the allocator would hold on to the memory of every picture once decoded.
    mallopt(M_MMAP_THRESHOLD, HeapRoom::kMappedApart);
    mallopt(M_TRIM_THRESHOLD, HeapRoom::kTrimmedPast);
    // It would also give every thread that allocates while the others do an arena of its own, and keep the free memory
    // at the top of each (2 to 10 MiB on the menu): each picture decoded side by side, each glyph's field, each of a
    // software rasteriser's threads. Four shared arenas cost a battle's frame no measurable time.
    mallopt(M_ARENA_MAX, 4);
}

Renderer::Renderer(int textureSlots)
    : _device(std::make_unique<Device>(textureSlots > 0 ? textureSlots : BestSlotCount())) {}

Renderer::~Renderer() = default;

Bitmap Renderer::DrawToBitmap(const DrawList& list, int width, int height) {
    const std::shared_ptr<GpuTexture> target = _device->NewTexture({});
    target->MakeTarget(width, height);
    _device->drawCalls = 0;
    if (list.AddedMovedWhole()) _device->shown.AssignShown(list);
    _device->Draw(list.AddedMovedWhole() ? _device->shown : list,
                  {.target = target.get(), .width = width, .height = height, .clearAlpha = 1});
    _device->budget.EndFrame();
    Bitmap bitmap = Bitmap::Blank(width, height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.bytes.data());
    return bitmap;
}

void Renderer::PaintIntoWindow() { _device->paintsWindow = true; }

void Renderer::Finish() { glFinish(); }

void Renderer::NewScreen() {
    _device->budget.NewScreen(kNewScreenFrames);
    _device->ForgetMoversPictures();
    _device->ForgetMovedWholePicture();
    _device->ForgetKeptTarget();
    _device->ForgetStorageAhead();
    _device->RestoreCompilerCode();
    _device->MakeRoomForNewScreen();
    _device->ForgetReadAhead();
    _device->NoLongerReadying();
    _device->ForgetCellsPainted();
    _device->NewStillScreen();
    _device->ReadLevelsAheadOfScreen();
    _device->NewScreenForDrawKinds();
}

int Renderer::DrawCalls() const { return _device->drawCalls; }

int Renderer::DrawsMadeAhead() const { return _device->DrawsMadeAhead(); }

void Renderer::CountPixels(bool on) { _device->painted = on ? std::optional(PaintedPixels()) : std::nullopt; }

const PaintedPixels& Renderer::LastPainted() const {
    static const PaintedPixels kNone;
    return _device->painted ? *_device->painted : kNone;
}

}  // namespace qv
