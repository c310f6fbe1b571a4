// What reaches the window: the kept picture of the screen, the copies into the window's framebuffer, and the end of
// a frame of the window's.

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/async/worker_pool.h"
#include "engine/render/free_heap.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer_device.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

void BlitToWindow(const Scissor& region) {
    glBlitFramebuffer(region.left, region.bottom, region.right, region.top, region.left, region.bottom, region.right,
                      region.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// A pixel read from outside the framebuffer is left as it was, so one read twice over different guesses comes back
// the same only when it is there.
bool HasPixel(int x, int y) {
    std::array<std::uint8_t, 4> dark = {0, 0, 0, 0};
    std::array<std::uint8_t, 4> light = {255, 255, 255, 255};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, dark.data());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, light.data());
    return dark == light;
}

}  // namespace

GLuint Renderer::Device::Screen(int width, int height, bool& fresh) {
    fresh = !HasScreen() || _screenWidth != width || _screenHeight != height;
    if (fresh) {
        std::tie(_screenWidth, _screenHeight) = std::pair(width, height);
        _screen.reset();
        if (!paintsWindow) {
            _screen = NewTexture({.smooth = false});
            _screen->MakeTarget(width, height);
        }
    }
    return ScreenFramebuffer();
}

void Renderer::DrawToWindow(const DrawList& list, int width, int height) {
    const Scissor whole{0, 0, width, height};
    DrawToWindow(list, width, height, std::span(&whole, 1));
}

bool Renderer::DrawToWindow(const DrawList& list, int width, int height, std::span<const Scissor> regions,
                            std::span<const std::int32_t> pairs) {
    bool fresh = false;
    const GLuint screen = _device->Screen(width, height, fresh);
    _device->drawCalls = 0;
    _device->paintedIntoTargets = 0;
    _device->composedIntoTargets = 0;
    _device->ReadAsked();
    const Scissor whole{0, 0, width, height};
    // A frame that moves some whole repaints all of the screen, as after a new size. The next one that does not
    // repaints its regions, found against what the window shows, but knows nothing of what stood still meanwhile.
    const bool movesWhole = list.AddedMovedWhole().has_value();
    const bool anew = fresh || movesWhole;
    if (!movesWhole || fresh || !_device->DrawMovedWhole(list)) {
        const bool afterMoved = _device->ForgetMovedWhole();
        if (movesWhole) _device->shown.AssignShown(list);
        _device->DrawScreen(movesWhole ? _device->shown : list, anew ? std::span(&whole, 1) : regions,
                            anew || afterMoved ? std::span<const std::int32_t>() : pairs);
    }
    // The next frame's pairs are found against this list, which the sorts followed only where it was not moved whole.
    if (movesWhole) _device->ForgetTrianglePixels();
    if (_device->painted) {
        _device->painted->targets = _device->paintedIntoTargets;
        _device->painted->composed += _device->composedIntoTargets;
    }
    _device->ReadyTargetDraws(!anew);
    _device->MakeDrawKindsAhead();
    // The rasteriser paints the frame while the pictures that it no longer needs are let go.
    glFlush();
    _device->ReadLevelsAhead(list);
    _device->EndWindowFrame();
    const bool dropped = _device->budget.EndFrame();
    if (std::exchange(_device->targetsDropped, false) || dropped) _device->ReleaseOldScenes();
    _device->ReleaseIdleMemoryWhenDue();
    // Building a screen and decoding its pictures leave the allocator's arenas with free memory that it would keep.
    // Handing it back takes a millisecond or two, beside the game's thread.
    if (std::exchange(_device->loadedFiles, false) || dropped) _device->HandBackFreeMemory();
    if (screen != 0) {
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        BlitToWindow(whole);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return !anew;
}

Bitmap Renderer::WindowPicture() const {
    const bool shown = _device->HasScreen();
    Bitmap bitmap = Bitmap::Blank(shown ? _device->ScreenWidth() : 1, shown ? _device->ScreenHeight() : 1);
    if (!shown) return bitmap;
    glBindFramebuffer(GL_FRAMEBUFFER, _device->ScreenFramebuffer());
    glReadPixels(0, 0, bitmap.width, bitmap.height, GL_RGBA, GL_UNSIGNED_BYTE, bitmap.bytes.data());
    return bitmap;
}

bool Renderer::WindowBufferIs(int width, int height) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return HasPixel(width - 1, height - 1) && !HasPixel(width, height - 1) && !HasPixel(width - 1, height);
}

// Kept for a second of frames that draw no masks into the window.
void Renderer::Device::EndWindowFrame() {
    ++_windowFrame;
    LetMovedWholeGo();
    LetComposedGo();
    LetMoversBandGo();
    LetNewPicturesGo(false);
    LetHeldLevelsGo();
    CloseUnusedTargetRoom();
    MakeStorageAhead();
    LetReadAheadGo();
    _context->DeleteNext();
    constexpr int kUnusedFramesKeeping = 60;
    if (_apart && ++_apartUnused > kUnusedFramesKeeping) {
        _apart.reset();
        targetsDropped = true;
    }
}

// One draw for all of them: a software rasteriser pays for each copy of a rectangle into the window, whose pixels are
// laid out unlike a picture's, as for a pass of its own.
void Renderer::Device::CopyToWindow(const Base& base, std::span<const Scissor> regions) {
    const auto width = static_cast<float>(base.picture->targetWidth);
    const auto height = static_cast<float>(base.picture->targetHeight);
    const Vec2 corner{static_cast<float>(base.x), static_cast<float>(base.y)};
    _shownVertices.clear();
    _shownIndices.clear();
    for (const Scissor& region : regions) {
        const auto first = static_cast<std::uint32_t>(_shownVertices.size());
        const auto [left, bottom] = std::pair(static_cast<float>(region.left), static_cast<float>(region.bottom));
        const auto [right, top] = std::pair(static_cast<float>(region.right), static_cast<float>(region.top));
        for (const auto& [x, y] : {std::pair{left, bottom}, {left, top}, {right, top}, {right, bottom}}) {
            _shownVertices.push_back(
                {x, y, (x - corner.x) / width, (y - corner.y) / height, {255, 255, 255, 255}, 0, 0});
        }
        _shownIndices.insert(_shownIndices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    _shownSlots.assign(_shownVertices.size(), 0);
    glBindVertexArray(_vertexArray);
    Stream(GL_ARRAY_BUFFER, _vertexBuffer, std::span<const DrawList::PackedVertex>(_shownVertices));
    Stream(GL_ARRAY_BUFFER, _slotBuffer, std::span<const float>(_shownSlots));
    Stream(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer, std::span<const std::uint32_t>(_shownIndices));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, _screenWidth, _screenHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The picture is opaque: its pixels replace the window's, which need not be read.
    glDisable(GL_BLEND);
    _paint.Use(_screenWidth, _screenHeight);
    _paint.SetPart(0, PartWindow(base.picture));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, base.picture->name);
    glBindSampler(0, 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_shownIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
    glEnable(GL_BLEND);
}

// A software rasteriser keeps the window's rows in the other order from a picture's, and its pixels in another
// format, so a copy into the window from anything else is painted as a draw would be. From a picture already in the
// window's format and order of rows it copies the rows as they stand: 1 ms of processor time for 1920x1080 instead of
// 12 to 14. So it paints every render target that way, as a shaken backdrop's kept picture and the kept picture under
// what moves, which costs nothing, and in BGRA, as the copies between such targets are.
bool Renderer::Device::CopyRowsToWindow(const Base& base, std::span<const Scissor> regions) {
    if (!base.picture->windowOrder) return false;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, base.picture->framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Each copy costs the rasteriser a call of its own, with its checks and mappings: about a third of the regions
    // make rectangles with others, as a figure's rows of cells do.
    for (const Scissor& region : Unbroken(regions)) {
        glBlitFramebuffer(region.left - base.x, region.bottom - base.y, region.right - base.x, region.top - base.y,
                          region.left, region.bottom, region.right, region.top, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    return true;
}

// A software rasteriser holds on to what each of its few scenes last drew from and into, pictures and targets, until
// that scene is used again, which may be never: each new one takes the first that is free. Scenes that follow each
// other at once, each waiting behind the one before, take them all in turn, and the pictures that the game gave up go.
void Renderer::Device::ReleaseOldScenes(int scenes) {
    if (!_scratch) {
        _scratch = NewTexture({.smooth = false});
        _scratch->MakeTarget(1, 1);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _scratch->framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (int scene = 0; scene < scenes; ++scene) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFlush();
    }
}

}  // namespace qv
