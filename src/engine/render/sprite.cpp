/*
 * Fills in a sprite's defaults once, when it is created, and then shares the result as a constant
 * state. The accessors read it through Data(), which gives an absent sprite an empty state, so
 * none checks for null.
 */
#include "engine/render/sprite.h"

namespace qv {

struct Sprite::State {
    Texture texture;
    SpriteOptions options;
    Rect uv;
};

Sprite Sprite::Create(Texture texture, SpriteOptions options) {
    if (!texture) return {};
    const Vec2 whole = texture.Size();
    Rect& pixels = options.pixels;
    if (pixels.width <= 0 || pixels.height <= 0) pixels = {0, 0, whole.x, whole.y};
    if (options.size.x <= 0 || options.size.y <= 0) options.size = {pixels.width, pixels.height};
    // A 64x32 piece at (128, 0) of a 256x128 texture gives {0.5, 0, 0.25, 0.25}.
    const Rect uv = {pixels.x / whole.x, pixels.y / whole.y, pixels.width / whole.x, pixels.height / whole.y};

    Sprite sprite;
    // Equality compares this pointer, so two sprites created alike still differ.
    sprite._state = std::make_shared<const State>(State{std::move(texture), std::move(options), uv});
    return sprite;
}

Sprite Sprite::Generate(int width, int height, Texture::PixelFunction pixel, SpriteOptions options) {
    Texture texture = Texture::Generate(width, height, std::move(pixel), {.name = options.name});
    return Create(std::move(texture), std::move(options));
}

const Sprite::State& Sprite::Data() const {
    // Static, since Name() and GetTexture() return references into it.
    static const State absent = {};
    return _state ? *_state : absent;
}

const std::string& Sprite::Name() const { return Data().options.name; }

const Texture& Sprite::GetTexture() const { return Data().texture; }

Rect Sprite::Pixels() const { return Data().options.pixels; }

Rect Sprite::Uv() const { return Data().uv; }

Vec2 Sprite::Size() const { return Data().options.size; }

Vec2 Sprite::Pivot() const { return Data().options.pivot; }

SpriteBorder Sprite::Border() const { return Data().options.border; }

}  // namespace qv
