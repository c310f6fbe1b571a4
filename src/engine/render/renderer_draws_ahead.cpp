// Draws made ahead of the frames that first need them, so that a software rasteriser compiles their code then.

#include <array>
#include <bit>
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
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);

    glBindVertexArray(_vertexArray);
    glDeleteBuffers(3, buffers.data());
    glDeleteVertexArrays(1, &vertexArray);
}

}  // namespace qv
