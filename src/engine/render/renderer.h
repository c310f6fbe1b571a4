// Paints draw lists with OpenGL ES 3, uploading their textures as they are first needed. It lives inside the lifetime
// of one current context, which a Window provides.
#pragma once

#include <memory>
#include <string>

namespace qv {

class DrawList;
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
    Bitmap DrawToBitmap(const DrawList& list, int width, int height);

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
