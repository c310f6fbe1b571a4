#include "engine/render/renderer.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "base/strings.h"
#include "engine/render/gpu.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

using Run = DrawList::Run;
using Stencil = DrawList::Stencil;

constexpr int kHardwareSlots = 8;
// Smaller mipmaps would mix neighbours in an atlas.
constexpr int kLastMipmap = 3;

struct Surface {
    GLuint framebuffer;
    int width;
    int height;
    float clearAlpha = 0;
};

// Runs that one draw call paints.
struct Batch {
    const Run* first;
    std::uint32_t indexCount;
    std::vector<TextureState*> textures;  // null is plain colour
};

std::string DriverText(GLenum which) {
    const auto* text = reinterpret_cast<const char*>(glGetString(which));
    return text ? text : "";
}

// A software rasteriser pays for every branch of a shader on every pixel, and little for a draw call.
int BestSlotCount() {
    const std::string name = DriverText(GL_RENDERER);
    return ContainsText(name, "llvmpipe") || ContainsText(name, "softpipe") ? 1 : kHardwareSlots;
}

// Sanitized, this loop alone would take a third of a second for a screen's art.
[[clang::no_sanitize("address", "undefined")]] void PremultiplyAlpha(Bitmap& bitmap) {
    std::uint8_t* const end = bitmap.bytes.data() + bitmap.bytes.size();
    for (std::uint8_t* pixel = bitmap.bytes.data(); pixel != end; pixel += 4) {
        const unsigned alpha = pixel[3];
        if (alpha == 255 || (alpha | pixel[0] | pixel[1] | pixel[2]) == 0) continue;
        for (int i = 0; i < 3; ++i) pixel[i] = static_cast<std::uint8_t>((pixel[i] * alpha + 127) / 255);
    }
}

void SetSampling(const GpuTexture& texture, const TextureOptions& options) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    for (const GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        glTexParameteri(GL_TEXTURE_2D, axis, options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    }
    for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
        glTexParameteri(GL_TEXTURE_2D, filter, options.smooth ? GL_LINEAR : GL_NEAREST);
    }
}

void BuildMipmaps(const GpuTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLastMipmap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glGenerateMipmap(GL_TEXTURE_2D);
}

void UploadPixels(const TextureState& texture, Bitmap bitmap) {
    PremultiplyAlpha(bitmap);
    glBindTexture(GL_TEXTURE_2D, texture.gpu->name);
    // With room for the mipmaps from the start, the driver need not move the picture to make them.
    const int possibleLevels = std::bit_width(static_cast<unsigned>(std::max(bitmap.width, bitmap.height)));
    glTexStorage2D(GL_TEXTURE_2D, std::min(possibleLevels, kLastMipmap + 1), GL_RGBA8, bitmap.width, bitmap.height);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, bitmap.width, bitmap.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    bitmap.bytes.data());
    if (texture.options.smooth) BuildMipmaps(*texture.gpu);
}

void UploadField(const TextureState& texture, FieldSource& field, bool whole) {
    if (!whole && field.dirtyFrom >= field.dirtyTo) return;
    glBindTexture(GL_TEXTURE_2D, texture.gpu->name);
    if (whole) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, texture.width, texture.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     field.bytes.data());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, field.dirtyFrom, texture.width, field.dirtyTo - field.dirtyFrom, GL_RED,
                        GL_UNSIGNED_BYTE, field.bytes.data() + std::ptrdiff_t{field.dirtyFrom} * texture.width);
    }
    field.dirtyFrom = texture.height;
    field.dirtyTo = 0;
}

void Clear(const Surface& surface) {
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glViewport(0, 0, surface.width, surface.height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, surface.clearAlpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
}

void ApplyState(const Run& run, const Surface& surface) {
    const DrawList::Scissor& clip = run.scissor;
    glScissor(clip.left, clip.bottom, std::max(std::min(clip.right, surface.width) - clip.left, 0),
              std::max(std::min(clip.top, surface.height) - clip.bottom, 0));
    const GLboolean paints = run.stencil == Stencil::Test;
    glColorMask(paints, paints, paints, paints);
    if (paints && run.maskDepth == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, run.maskDepth, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, paints ? GL_KEEP : run.stencil == Stencil::Raise ? GL_INCR : GL_DECR);
}

const void* BufferOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

template <class T>
void Stream(GLenum kind, GLuint buffer, const std::vector<T>& data) {
    glBindBuffer(kind, buffer);
    glBufferData(kind, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STREAM_DRAW);
}

}  // namespace

class Renderer::Device {
public:
    explicit Device(int slotCount);
    ~Device();

    void Draw(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep = {});
    std::shared_ptr<GpuTexture> NewTexture(const TextureOptions& options) const;

    int drawCalls = 0;

private:
    void Prepare(TextureState& texture);
    void Blur(TextureState& texture, const BlurSource& blur);
    std::vector<Batch> MakeBatches(const DrawList& list);
    const GpuProgram& ProgramFor(const Batch& batch) const;

    std::shared_ptr<void> _context = std::make_shared<int>();
    int _slotCount;
    GpuProgram _paint{GpuProgram::Kind::Paint, _slotCount};
    GpuProgram _plain{GpuProgram::Kind::Paint, 0};
    GpuProgram _mask{GpuProgram::Kind::Mask, 1};
    GpuProgram _blur{GpuProgram::Kind::Blur, 1};
    Texture _white = Texture::Generate(1, 1, [](int, int) { return Color{1, 1, 1, 1}; }, {.smooth = false});
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _slotBuffer = 0;
    GLuint _indexBuffer = 0;
    std::vector<float> _slots;  // of each vertex
};

Renderer::Device::Device(int slotCount) : _slotCount(slotCount) {
    glGenVertexArrays(1, &_vertexArray);
    glBindVertexArray(_vertexArray);
    for (GLuint* buffer : {&_vertexBuffer, &_slotBuffer, &_indexBuffer}) glGenBuffers(1, buffer);

    using Packed = DrawList::PackedVertex;
    const auto describe = [](GLuint attribute, int count, GLenum type, GLsizei stride, std::size_t offset) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, count, type, type != GL_FLOAT, stride, BufferOffset(offset));
    };
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    describe(GpuProgram::kPosition, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, x));
    describe(GpuProgram::kUv, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, u));
    describe(GpuProgram::kColor, 4, GL_UNSIGNED_BYTE, sizeof(Packed), offsetof(Packed, color));
    describe(GpuProgram::kField, 2, GL_FLOAT, sizeof(Packed), offsetof(Packed, edge));
    glBindBuffer(GL_ARRAY_BUFFER, _slotBuffer);
    describe(GpuProgram::kSlot, 1, GL_FLOAT, 0, 0);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDisable(GL_DITHER);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Prepare(*_white.State());
}

Renderer::Device::~Device() {
    for (const GLuint buffer : {_vertexBuffer, _slotBuffer, _indexBuffer}) glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &_vertexArray);
}

std::shared_ptr<GpuTexture> Renderer::Device::NewTexture(const TextureOptions& options) const {
    auto texture = std::make_shared<GpuTexture>(_context);
    SetSampling(*texture, options);
    return texture;
}

void Renderer::Device::Prepare(TextureState& texture) {
    const bool fresh = !texture.gpu || texture.gpu->context.expired();
    if (fresh) texture.gpu = NewTexture(texture.options);
    GpuTexture& gpu = *texture.gpu;

    if (auto* field = std::get_if<FieldSource>(&texture.source)) {
        UploadField(texture, *field, fresh);
    } else if (const auto* target = std::get_if<TargetSource>(&texture.source)) {
        if (fresh) gpu.MakeTarget(texture.width, texture.height);
        if (!fresh && gpu.version == texture.version) return;
        gpu.version = texture.version;
        Draw(target->picture, {gpu.framebuffer, texture.width, texture.height});
    } else if (!fresh) {
        return;
    } else if (const auto* blur = std::get_if<BlurSource>(&texture.source)) {
        Blur(texture, *blur);
    } else {
        UploadPixels(texture, std::get<PixelSource>(texture.source).make());
    }
}

void Renderer::Device::Blur(TextureState& texture, const BlurSource& blur) {
    const Vec2 size = {static_cast<float>(texture.width), static_cast<float>(texture.height)};
    const auto copyOf = [&](const Texture& source) {
        DrawList list;
        list.AddQuad(source, MakeQuad({}, {0, 0, size.x, size.y}, {0, 0, 1, 1}, {1, 1, 1, 1}));
        return list;
    };
    const Texture result = Texture::Target(texture.width, texture.height);
    const Texture between = Texture::Target(texture.width, texture.height);
    const auto pass = [&](const Texture& from, const Texture& to, std::optional<Vec2> step) {
        Prepare(*to.State());
        Draw(copyOf(from), {to.State()->gpu->framebuffer, texture.width, texture.height}, step);
    };

    Prepare(*blur.sharp.State());
    BuildMipmaps(*blur.sharp.State()->gpu);
    pass(blur.sharp, result, {});
    if (!std::holds_alternative<PixelSource>(blur.sharp.State()->source)) {
        SetSampling(*blur.sharp.State()->gpu, blur.sharp.State()->options);  // a target's mipmaps would go stale
    }
    for (const float step : blur.steps) {
        pass(result, between, Vec2{step / size.x, 0});
        pass(between, result, Vec2{0, step / size.y});
    }
    texture.gpu = result.State()->gpu;
}

std::vector<Batch> Renderer::Device::MakeBatches(const DrawList& list) {
    std::vector<Batch> batches;
    _slots.assign(list.Vertices().size(), 0);
    for (const Run& run : list.Runs()) {
        TextureState* texture = run.texture.State();
        const auto joins = [&](const Batch& batch) {
            const Run& first = *batch.first;
            return run.stencil == Stencil::Test && first.stencil == Stencil::Test && run.scissor == first.scissor &&
                   run.maskDepth == first.maskDepth &&
                   (std::ssize(batch.textures) < _slotCount || std::ranges::count(batch.textures, texture) > 0);
        };
        if (batches.empty() || !joins(batches.back())) batches.push_back({&run, 0, {}});

        Batch& batch = batches.back();
        batch.indexCount += run.indexCount;
        const auto slot = std::ranges::find(batch.textures, texture) - batch.textures.begin();
        if (slot == std::ssize(batch.textures)) batch.textures.push_back(texture);
        if (slot == 0) continue;
        for (const std::uint32_t index : std::span(list.Indices()).subspan(run.firstIndex, run.indexCount)) {
            _slots[index] = static_cast<float>(slot);
        }
    }
    return batches;
}

const GpuProgram& Renderer::Device::ProgramFor(const Batch& batch) const {
    if (batch.first->stencil != Stencil::Test) return _mask;
    return batch.textures.size() == 1 && !batch.textures.front() ? _plain : _paint;
}

void Renderer::Device::Draw(const DrawList& list, const Surface& surface, std::optional<Vec2> blurStep) {
    // Render targets draw lists of their own, so they go before any state is set for this one.
    for (const Run& run : list.Runs()) {
        if (run.texture) Prepare(*run.texture.State());
    }
    Clear(surface);
    if (list.IsEmpty()) return;

    const std::vector<Batch> batches = MakeBatches(list);
    glBindVertexArray(_vertexArray);
    Stream(GL_ARRAY_BUFFER, _vertexBuffer, list.Vertices());
    Stream(GL_ARRAY_BUFFER, _slotBuffer, _slots);
    Stream(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer, list.Indices());
    for (const Batch& batch : batches) {
        (blurStep ? _blur : ProgramFor(batch)).Use(surface.width, surface.height);
        if (blurStep) _blur.SetBlurStep(blurStep->x, blurStep->y);
        ApplyState(*batch.first, surface);
        // Unused slots are bound too: one left holding the surface's own texture would be a feedback loop.
        for (int slot = _slotCount - 1; slot >= 0; --slot) {
            const TextureState* texture = slot < std::ssize(batch.textures) ? batch.textures[slot] : nullptr;
            glActiveTexture(GL_TEXTURE0 + slot);
            glBindTexture(GL_TEXTURE_2D, (texture ? texture : _white.State())->gpu->name);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                       BufferOffset(batch.first->firstIndex * sizeof(std::uint32_t)));
        ++drawCalls;
    }
}

Renderer::Renderer(int textureSlots)
    : _device(std::make_unique<Device>(textureSlots > 0 ? textureSlots : BestSlotCount())) {}

Renderer::~Renderer() = default;

void Renderer::DrawToWindow(const DrawList& list, int width, int height) {
    _device->drawCalls = 0;
    _device->Draw(list, {.framebuffer = 0, .width = width, .height = height, .clearAlpha = 1});
}

Bitmap Renderer::DrawToBitmap(const DrawList& list, int width, int height) {
    const std::shared_ptr<GpuTexture> target = _device->NewTexture({});
    target->MakeTarget(width, height);
    _device->drawCalls = 0;
    _device->Draw(list, {.framebuffer = target->framebuffer, .width = width, .height = height, .clearAlpha = 1});
    Bitmap bitmap = Bitmap::Blank(width, height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.bytes.data());
    return bitmap;
}

std::string Renderer::DeviceName() const { return DriverText(GL_RENDERER); }

std::string Renderer::ApiName() const { return DriverText(GL_VERSION); }

int Renderer::DrawCalls() const { return _device->drawCalls; }

}  // namespace qv
