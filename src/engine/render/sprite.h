// A named piece of a texture, with its pivot and nine-slice border. A Sprite is a cheap handle, false when absent;
// copies of one sprite compare equal.
#pragma once

#include <memory>
#include <string>

#include "base/geometry.h"
#include "engine/render/texture.h"

namespace qv {

// The rim that keeps its size when a sprite is nine-sliced.
struct SpriteBorder {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;

    bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
    bool operator==(const SpriteBorder&) const = default;
};

struct SpriteOptions {
    std::string name = {};
    Rect pixels = {};           // where it lies in the texture, from the bottom-left corner; empty for all of it
    Vec2 size = {};             // natural size in canvas units; zero for one unit a pixel
    Vec2 pivot = {0.5f, 0.5f};  // as a fraction of the size, from the bottom-left corner
    SpriteBorder border = {};   // in the units of `size`
};

class Sprite {
public:
    Sprite() = default;

    // Absent when the texture is.
    static Sprite Create(Texture texture, SpriteOptions options = {});
    // A sprite of a whole texture computed pixel by pixel; see Texture::Generate.
    static Sprite Generate(int width, int height, Texture::PixelFunction pixel, SpriteOptions options = {});

    explicit operator bool() const { return _state != nullptr; }
    bool operator==(const Sprite&) const = default;

    // An absent sprite answers with an empty name, no texture and zero sizes.
    const std::string& Name() const;
    const Texture& GetTexture() const;
    Rect Pixels() const;
    Rect Uv() const;  // Pixels() as fractions of the texture
    Vec2 Size() const;
    Vec2 Pivot() const;
    SpriteBorder Border() const;
    bool HasBorder() const { return !Border().IsZero(); }

private:
    struct State;
    const State& Data() const;

    std::shared_ptr<const State> _state;
};

}  // namespace qv
