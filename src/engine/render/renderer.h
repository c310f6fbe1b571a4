// Paints draw lists with OpenGL ES 3, uploading their textures as they are first needed. It lives inside the lifetime
// of one current context, which a Window provides.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/painted_pixels.h"

namespace qv {

struct Bitmap;

class Renderer {
public:
    static constexpr int kHardwareSlots = 8;

    // A draw call paints from up to `textureSlots` textures; 0 picks what suits the device. Throws when the driver
    // cannot run the shaders.
    explicit Renderer(int textureSlots = 0);
    // The allocator's settings for painting, for the whole process: call before the graphics driver starts its
    // threads.
    static void TuneAllocator();
    // How many threads a software rasteriser paints a window of `pixels` with, for the whole process, unless the
    // player chose: call before the graphics driver starts.
    static void TuneRasteriser(long pixels);
    // Of a machine's cores (0 where unknown), how many a software rasteriser paints `pixels` with; 0 leaves it to the
    // driver.
    static int RasteriserThreads(unsigned cores, long pixels);
    ~Renderer();

    // For a window whose framebuffer keeps its picture from one frame to the next (it has one buffer, or is never
    // swapped): frames are painted straight into it, but for where masks draw, should it have no stencil. Otherwise
    // the picture is painted apart and copied whole to the window's framebuffer each frame. Before the first frame.
    void PaintIntoWindow();

    // Both start from opaque black.
    void DrawToWindow(const DrawList& list, int width, int height);
    // Repaints only `regions` of the window's last picture (see ChangedRegions), or all of it when its size changed or
    // the list moves some of it whole (see DrawList::MoveAddedWhole): false then, true when only the regions were
    // repainted. With the pairs that ChangedRegions found, what has stood still for a while is painted once into a
    // picture of its own, and the regions are copied from it; not in the frame after one that moved some whole.
    bool DrawToWindow(const DrawList& list, int width, int height, std::span<const DrawList::Scissor> regions,
                      std::span<const std::int32_t> pairs = {});
    Bitmap DrawToBitmap(const DrawList& list, int width, int height);
    // Once a frame of the window's is shown: what it asked to be painted ahead of the frames that show it, which the
    // driver paints while the next frame is built. A frame that needs it first paints it itself.
    void FrameShown();

    // A screen of its own begins: the pictures from files that its first frames do not draw give up their memory.
    void NewScreen();

    // What the window shows, bottom row first.
    Bitmap WindowPicture() const;
    // Whether the window's framebuffer has this size, which it may not have caught up with after the window changed
    // size. Waits for the frame to be drawn.
    bool WindowBufferIs(int width, int height) const;
    // Returns once the driver has drawn all that it was asked to.
    void Finish();

    // The graphics card's name, and the version of OpenGL ES.
    std::string DeviceName() const;
    // True when the pixels are painted by the processor.
    bool IsSoftware() const;
    std::string ApiName() const;
    // Of the last list, its render targets included.
    int DrawCalls() const;
    // The kinds of draws made ahead of the frames that would first make them (`ReadyTargetDrawsAhead`), so far.
    int DrawsMadeAhead() const;
    // While on, what each frame painted into the window is counted, at some cost to the game's thread.
    void CountPixels(bool on);
    // Of the last frame, while counting.
    const PaintedPixels& LastPainted() const;

private:
    class Device;
    std::unique_ptr<Device> _device;
};

}  // namespace qv
