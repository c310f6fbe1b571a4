// Owners of OpenGL objects, and the renderer's shaders. Private to the renderer.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>

namespace qv {

// Textures may outlive the context they were uploaded to; `context` expires with it and takes their objects along.
struct GpuTexture {
    explicit GpuTexture(std::weak_ptr<void> owner);
    GpuTexture(const GpuTexture&) = delete;
    GpuTexture& operator=(const GpuTexture&) = delete;
    ~GpuTexture();

    // Gives the texture empty storage, and a framebuffer with a stencil that draws into it.
    void MakeTarget(int width, int height);

    std::weak_ptr<void> context;
    GLuint name = 0;
    GLuint framebuffer = 0;
    GLuint stencil = 0;
    std::uint32_t version = 0;
};

class GpuProgram {
public:
    enum class Kind : std::uint8_t { Paint, Mask, Blur };
    enum Attribute : std::uint8_t { kPosition, kUv, kColor, kField, kSlot };

    // Each vertex picks one of `slots` textures; none paints plain colour. Throws when the driver refuses the shaders.
    GpuProgram(Kind kind, int slots);
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;
    ~GpuProgram();

    void Use(int targetWidth, int targetHeight) const;
    void SetBlurStep(float u, float v) const;

private:
    GLuint _program = 0;
    GLint _pixelSize = -1;
    GLint _blurStep = -1;
};

}  // namespace qv
