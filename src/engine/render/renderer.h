// Paints draw lists with OpenGL ES 3, uploading their textures as they are first needed. It lives inside the lifetime
// of one current context, which a Window provides.
#pragma once

#include <memory>

namespace qv {

class DrawList;
struct Bitmap;

class Renderer {
public:
    // Throws when the driver cannot run the shaders.
    Renderer();
    ~Renderer();

    // Both start from opaque black.
    void DrawToWindow(const DrawList& list, int width, int height);
    Bitmap DrawToBitmap(const DrawList& list, int width, int height);

    // Of the last list, its render targets included.
    int DrawCalls() const;

private:
    class Device;
    std::unique_ptr<Device> _device;
};

}  // namespace qv
