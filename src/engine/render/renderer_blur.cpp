// A blurred copy of a picture, as a popup's backdrop shows.
#include <optional>
#include <variant>

#include "engine/render/renderer_device.h"

namespace qv {
namespace {

// A render target's, from its picture as it is.
void BuildMipmaps(const GpuTexture& texture) {
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // Set before the levels are generated, since it bounds how many glGenerateMipmap makes.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLastMipmap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace

// The sharp picture is first drawn to the blurred size, then each step blurs it sideways into
// `between` and upright back into `result`, so `result` holds the finished picture after any
// number of steps, even none.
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
        Draw(copyOf(from), {to.State()->gpu.get(), texture.width, texture.height}, step);
    };

    const DrawList whole = copyOf(blur.sharp);
    LoadFiles(whole, texture.width, texture.height);  // with the mipmaps that the copy needs
    Prepare(*blur.sharp.State());
    // Preparing a cell of an atlas only queues it, so the queue is painted before the mipmaps and
    // the copy read the picture.
    PaintCells();
    const bool target = std::holds_alternative<TargetSource>(blur.sharp.State()->source);
    if (target) BuildMipmaps(*blur.sharp.State()->gpu);
    pass(blur.sharp, result, {});
    if (target) SetSampling(*blur.sharp.State()->gpu, blur.sharp.State()->options);  // its mipmaps would go stale
    for (const float step : blur.steps) {
        // The step becomes a share of the side: 2 on a width of 640 is 0.003125.
        pass(result, between, Vec2{step / size.x, 0});
        pass(between, result, Vec2{0, step / size.y});
    }
    // Shared ownership keeps the storage once `result` goes.
    texture.gpu = result.State()->gpu;
}

const GpuProgram& Renderer::Device::BlurProgram() {
    // Built at the first blur and kept for later ones.
    if (!_blur) {
        _blur.emplace(GpuProgram::Kind::Blur, 1);
        glReleaseShaderCompiler();
    }
    return *_blur;
}

}  // namespace qv
