// Draws made ahead of the frames that first need them, so that a software rasteriser compiles their code then.

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/render/draws_ahead.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// The kinds of draw from a target: one whose storage is not made yet, as a pan's layer readied in bands that a frame
// asks for by a quad of no size, which the driver reads as a texture of its own; and one of storage whose sides are
// each a power of two or not, which a software rasteriser compiles apart, as it does the levels of a texture's mipmaps
// (`GpuMipmaps::Ready`).
constexpr unsigned kTargetDrawKinds = 5;

// One triangle of no size, from a vertex array of its own, which leaves the bound one unbound.
void DrawTriangleOfNoSize() {
    const std::array<DrawList::PackedVertex, 3> corners{};
    const std::array<float, 3> slots{};
    const std::array<std::uint32_t, 3> indices{0, 1, 2};
    GLuint vertexArray = 0;
    std::array<GLuint, 3> buffers{};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(3, buffers.data());
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(slots), slots.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices.data(), GL_STATIC_DRAW);
    GpuProgram::DescribeVertices(buffers[0], buffers[1]);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDeleteBuffers(3, buffers.data());
    glDeleteVertexArrays(1, &vertexArray);
}

}  // namespace

// A fight's first pan draws over the window, blended, from its layers' target before that has storage, which no screen
// before it did: the rasteriser compiled that draw in the first frame that readied the pan (4 to 5 ms of the game's
// thread, whose mappings waited for the workers faulting in the pan's pictures), and one from a target whose sides are
// powers of two in the second fight. One kind a frame, once in the process, in a frame that repaints only a part of
// the window (a shake's repaint it whole, and take longer).
void Renderer::Device::ReadyTargetDraws(bool quiet) {
    const bool asked = TakeTargetDrawsAhead();
    if (!_compilerCode || !HasScreen()) return;
    if (!_targetDrawsAsked) {
        _targetDrawsAsked = asked;
        return;
    }
    const unsigned left = ~_targetDrawKinds & ((1U << kTargetDrawKinds) - 1);
    if (left == 0 || !quiet) return;
    // The first kind is a target's without storage, which a fight's first pan draws.
    const int kind = std::countr_zero(left);
    _targetDrawKinds |= 1U << kind;
    constexpr int kPowerOfTwo = 4, kOtherSide = 3;
    const int across = (kind & 1) != 0 ? kPowerOfTwo : kOtherSide, up = (kind & 2) != 0 ? kPowerOfTwo : kOtherSide;
    DrawTargetOverWindow(kind == 0 ? std::nullopt : std::optional(std::pair(across, up)));
}

// With the state of a draw that lays such a picture over the window (`DrawBatches`), its one triangle of no size
// painting no pixel within a scissor of none.
void Renderer::Device::DrawTargetOverWindow(std::optional<std::pair<int, int>> size) {
    const std::shared_ptr<GpuTexture> picture = NewTexture({.smooth = false});
    picture->windowOrder = _windowOrder;
    if (size) picture->MakeTarget(size->first, size->second);
    glBindFramebuffer(GL_FRAMEBUFFER, ScreenFramebuffer());
    glViewport(0, 0, _screenWidth, _screenHeight);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_BLEND);
    _paint.Use(_screenWidth, _screenHeight);
    for (int slot = _slotCount - 1; slot >= 0; --slot) {
        glActiveTexture(GL_TEXTURE0 + slot);
        glBindTexture(GL_TEXTURE_2D, slot == 0 ? picture->name : _white.State()->gpu->name);
        glBindSampler(slot, 0);
        _paint.SetPart(slot, PartWindow(slot == 0 ? picture.get() : nullptr));
    }
    DrawTriangleOfNoSize();
    glBindVertexArray(_vertexArray);
}

namespace {

// What the driver reads the texture bound to the first slot as, through that sampler (none for its own sampling).
std::optional<SampledKind> BoundKind(const GpuTexture& bound, GLuint sampler) {
    GLint format = 0, across = 0, up = 0, immutable = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &across);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &up);
    // A texture with no storage yet is read as one of the driver's own, which the draws ahead of a pan make.
    if (across == 0 || up == 0) return std::nullopt;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    SampledKind kind{.format = static_cast<std::uint32_t>(format),
                     .sideAcrossOfTwo = std::has_single_bit(static_cast<unsigned>(across)),
                     .sideUpOfTwo = std::has_single_bit(static_cast<unsigned>(up)),
                     .immutable = immutable != 0,
                     .levels = std::min(bound.levels, 2)};
    if (sampler != 0) {
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &kind.minFilter);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &kind.magFilter);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &kind.wrap);
    } else {
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &kind.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &kind.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &kind.wrap);
    }
    return kind;
}

// A texture of that kind, of three or four texels a side, with its sampling its own.
GLuint TextureOfKind(const SampledKind& kind) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const int across = kind.sideAcrossOfTwo ? 4 : 3, up = kind.sideUpOfTwo ? 4 : 3;
    const auto format = static_cast<GLenum>(kind.format);
    if (kind.immutable) {
        glTexStorage2D(GL_TEXTURE_2D, kind.levels, format, across, up);
    } else {
        const GLenum given = format == GL_R8 ? GL_RED : format == GL_BGRA_EXT ? GL_BGRA_EXT : GL_RGBA;
        for (int level = 0; level < kind.levels; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), std::max(across >> level, 1),
                         std::max(up >> level, 1), 0, given, GL_UNSIGNED_BYTE, nullptr);
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, kind.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, kind.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kind.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kind.wrap);
    return name;
}

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

const GpuProgram& Renderer::Device::ProgramNumbered(int program) const {
    const std::array<const GpuProgram*, 4> programs{&_paint, &_plain, &_falloff, &_mask};
    return *programs.at(static_cast<std::size_t>(program));
}

SurfaceKind Renderer::Device::KindOf(const Surface& surface) const {
    if (!surface.target) return {.window = true, .stencil = windowStencil};
    return {.windowOrder = surface.target->windowOrder, .stencil = surface.target->stencil != 0};
}

// Called with the batch's textures bound, the first slot's last. Only where the driver compiles the draws, and reads
// one texture a draw: its code is then keyed on that texture alone.
void Renderer::Device::NoteDrawKind(const GpuProgram& program, const Batcher::Batch& batch, const Surface& surface) {
    if (!_compilerCode || _slotCount != 1) return;
    DrawKind kind{.blended = batch.blended};
    const DrawList::Run& run = *batch.state;
    using Stencil = DrawList::Stencil;
    if (run.stencil != Stencil::Test || run.maskDepth != 0) {
        kind.stencil = run.stencil == Stencil::Test    ? DrawKind::Stencil::Test
                       : run.stencil == Stencil::Raise ? DrawKind::Stencil::Raise
                                                       : DrawKind::Stencil::Lower;
    }
    for (int numbered = 0; numbered < 4; ++numbered) {
        if (&ProgramNumbered(numbered) == &program) kind.program = numbered;
    }
    const SurfaceKind surfaceKind = KindOf(surface);
    if (&program == &_paint || &program == &_mask) {
        const TextureState* texture = batch.textures.empty() ? nullptr : batch.textures.front();
        const GpuTexture& bound = *(texture ? texture : _white.State())->gpu;
        const GLuint sampler = SamplerFor(texture, batch, 0);
        // Most draws of a screen's frames were drawn so in the frames before: their textures are asked about once.
        const DrawnKind drawn{&bound, bound.name, sampler, bound.levels, kind, surfaceKind};
        if (!_kindsDrawn.insert(drawn).second) return;
        kind.sampled = BoundKind(bound, sampler);
        if (!kind.sampled) return;
    }
    _drawKinds.Note(kind, surfaceKind);
    // A picture with smaller levels is read through them, or at one level alone (`SamplerFor`), as its batch goes.
    if (!kind.sampled) return;
    SampledKind& sampled = *kind.sampled;
    if (sampled.levels > 1 && sampled.magFilter == GL_LINEAR &&
        (sampled.minFilter == GL_LINEAR || sampled.minFilter == GL_LINEAR_MIPMAP_NEAREST)) {
        sampled.minFilter = sampled.minFilter == GL_LINEAR ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
        _drawKinds.Expect(kind);
    }
}

// Only a part: the whole of a target is cleared without a draw.
void Renderer::Device::NoteClearKind(const Surface& surface, const DrawList::Scissor& region, bool keepsColour) {
    if (!_compilerCode || !surface.target) return;
    const GpuTexture& target = *surface.target;
    if (region.left <= surface.x && region.bottom <= surface.y && region.right >= surface.x + target.targetWidth &&
        region.top >= surface.y + target.targetHeight) {
        return;
    }
    _drawKinds.Note({.clear = true, .keepsColour = keepsColour}, KindOf(surface));
}

// Where the driver finds a kind's code in its cache, its first draw costs a few tenths of a millisecond, and nothing
// is made ahead but the first few that tell so: a compile takes 8 to 15 ms on the game's thread, and the kinds that
// a fight would compile at its first pan, its shakes over a mask and its second wave (up to ten in one frame) are
// compiled while its screen loads instead. Those left wait behind the next screen's own, which a cache warmed by a
// launch that never reached this far lacks (a launch left on the menu left the fight's to its frames).
void Renderer::Device::MakeDrawKindsAhead() {
    if (!std::exchange(_kindsOfNewScreen, false) || !_compilerCode) return;
    constexpr double kCompiling = 3;  // ms a kind, on average
    double spent = 0;
    int made = 0;
    while (const auto next = _drawKinds.Next()) {
        const double before = Now();
        MakeDrawKind(next->first, next->second);
        spent += Now() - before;
        ++made;
        ++_kindsMadeAhead;
        if (spent < kCompiling * made) break;
    }
    _drawKinds.PutOff();
    glBindVertexArray(_vertexArray);
}

void Renderer::Device::MakeDrawKind(const DrawKind& kind, const SurfaceKind& surface) {
    constexpr int kSide = 4;
    std::shared_ptr<GpuTexture> target;
    if (!surface.window) {
        target = NewTexture({.smooth = false});
        target->windowOrder = surface.windowOrder;
        target->MakeTarget(kSide, kSide);
        target->KeepStencil(surface.stencil);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer : 0);
    glViewport(0, 0, target ? kSide : _screenWidth, target ? kSide : _screenHeight);
    glEnable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (kind.clear) {
        // A part of a target of its own, which nothing shows.
        glScissor(0, 0, 1, 1);
        glClear(kind.keepsColour ? GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }
    glScissor(0, 0, 0, 0);
    if (kind.blended) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    if (kind.stencil == DrawKind::Stencil::None) {
        glDisable(GL_STENCIL_TEST);
    } else {
        const bool paints = kind.stencil == DrawKind::Stencil::Test;
        glColorMask(paints, paints, paints, paints);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, 1, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, paints ? GL_KEEP : kind.stencil == DrawKind::Stencil::Raise ? GL_INCR : GL_DECR);
    }
    const GpuProgram& program = ProgramNumbered(kind.program);
    program.Use(kSide, kSide);
    glActiveTexture(GL_TEXTURE0);
    const GLuint texture = kind.sampled ? TextureOfKind(*kind.sampled) : _white.State()->gpu->name;
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, 0);
    DrawTriangleOfNoSize();
    if (kind.sampled) glDeleteTextures(1, &texture);
}

}  // namespace qv
