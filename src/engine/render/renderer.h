// Paints draw lists with OpenGL ES 3, uploading their textures as they are first needed. It lives inside the lifetime
// of one current context, which a Window provides.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/render/draw_list.h"

namespace qv {

struct Bitmap;

class Renderer {
public:
    static constexpr int kHardwareSlots = 8;

    // A draw call paints from up to `textureSlots` textures; 0 picks what suits the device. Throws when the driver
    // cannot run the shaders.
    explicit Renderer(int textureSlots = 0);
    ~Renderer();

    // Both start from opaque black.
    void DrawToWindow(const DrawList& list, int width, int height);
    // Repaints only `regions` of the window's last picture (see ChangedRegions), or all of it when its size changed.
    void DrawToWindow(const DrawList& list, int width, int height, std::span<const DrawList::Scissor> regions);
    Bitmap DrawToBitmap(const DrawList& list, int width, int height);

    // What the window shows, bottom row first.
    Bitmap WindowPicture() const;

    // The graphics card's name, and the version of OpenGL ES.
    std::string DeviceName() const;
    std::string ApiName() const;
    // Of the last list, its render targets included.
    int DrawCalls() const;

private:
    class Device;
    std::unique_ptr<Device> _device;
};

}  // namespace qv
