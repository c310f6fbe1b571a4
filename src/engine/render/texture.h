// A picture that can be drawn. A Texture is a cheap handle: copies share the picture, which goes with the last of them.
// Nothing is decoded, computed or uploaded until it is really drawn, so textures cost nothing in a run with no display.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/geometry.h"

namespace qv {

class DrawList;
struct Bitmap;
struct TextureState;

struct TextureOptions {
    std::string name = {};
    bool repeat = false;  // coordinates outside 0..1 wrap round instead of clamping
    bool smooth = true;   // false shows square pixels
    // A render target whose picture the renderer may keep in memory too, read back once after it is painted, so that
    // the processor may lay it over others where that costs less than the rasteriser's painting.
    bool keptInMemory = false;
    // A render target that a frame may paint ahead of the frames that show it, as a held cache asks: it is painted
    // then in bands of rows over as many frames, and whole as soon as a frame shows it.
    bool paintedAheadInBands = false;
    // Where not 0, the most of its pixels that a frame paints ahead, beyond the renderer's share for all: a picture
    // that costs more than most a pixel, as layers over one another, goes in smaller bands over more frames.
    double aheadPixelsAFrame = 0;
};

class Texture {
public:
    // The colour of one pixel; (0, 0) is the bottom-left one.
    using PixelFunction = std::function<Color(int x, int y)>;
    // Draws a render target's picture, in the target's pixels.
    using Painter = std::function<void(DrawList&)>;

    // No texture: false, and drawn as plain colour.
    Texture() = default;
    explicit Texture(std::shared_ptr<TextureState> state) : _state(std::move(state)) {}

    // The size is given so that the file need not be opened yet.
    static Texture FromFile(std::filesystem::path file, int width, int height, TextureOptions options = {});
    static Texture FromBitmap(Bitmap bitmap, TextureOptions options = {});
    // `pixel` is kept and called at the first real draw: capture by value.
    static Texture Generate(int width, int height, PixelFunction pixel, TextureOptions options = {});
    // A render target, transparent at first. `painter` is asked for the picture whenever a frame shows the texture, and
    // the graphics card repaints it only when the answer has changed.
    static Texture Target(int width, int height, Painter painter = {}, TextureOptions options = {});
    // A render target that shows one picture for good.
    static Texture Snapshot(int width, int height, DrawList picture);
    // `source` shrunk to the given size and blurred: each step is one pass across and one up, its taps that many pixels
    // apart.
    static Texture Blurred(Texture source, int width, int height, std::vector<float> steps = {1.0f, 2.5f});

    // Render targets only. With no painter the target keeps its last picture.
    void SetPainter(Painter painter) const;

    explicit operator bool() const { return _state != nullptr; }
    bool operator==(const Texture&) const = default;

    // Zero and empty for no texture.
    int Width() const;
    int Height() const;
    Vec2 Size() const;
    const std::string& Name() const;

    // For the renderer.
    TextureState* State() const { return _state.get(); }

private:
    std::shared_ptr<TextureState> _state;
};

}  // namespace qv
