// The game's window, with its graphics context and renderer. There is one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "engine/render/draw_list.h"

struct SDL_Window;

namespace qv {

class Renderer;

struct WindowSize {
    int width = 0;
    int height = 0;

    // "1280x720". Nothing when it is malformed, tiny or huge.
    static std::optional<WindowSize> Parse(std::string_view text);
    // Shrunk, keeping its shape, until it fits `room`.
    WindowSize FittedInto(WindowSize room) const;

    bool operator==(const WindowSize&) const = default;
};

struct WindowOptions {
    std::string title;
    WindowSize size = {1600, 900};
    bool fullscreen = false;
    bool offscreen = false;  // needs no display; its size is the one asked for, whatever the desktop's
};

class Window {
public:
    // Throws, with one line that a player can act on, when there is no display or no OpenGL ES 3.
    explicit Window(const WindowOptions& options);
    ~Window();

    Renderer& GetRenderer() { return *_renderer; }
    void Present(const DrawList& list);
    // Repaints only those regions of the last picture; `pairs` are those that ChangedRegions found.
    void Present(const DrawList& list, std::span<const DrawList::Scissor> regions,
                 std::span<const std::int32_t> pairs = {});

    // While the window's picture has not caught up with a change of its size: frames are then shown whole, so draw
    // one even where nothing changed.
    bool IsResizing() const;

    // Larger than the window's own size on a high-density screen.
    Vec2 PixelSize() const;
    // From the system's window coordinates (y down) to pixels from the bottom-left corner.
    Vec2 ToPixels(int x, int y) const;

private:
    bool BufferAgrees(Vec2 size) const;
    void PresentWhileResizing(const DrawList& list, Vec2 size);
    void ShowWhole();

    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> _window;
    std::unique_ptr<void, void (*)(void*)> _context;
    std::unique_ptr<Renderer> _renderer;
    // Shows one rectangle of the back buffer without a swap, so that the back buffer keeps its picture; empty where
    // the system cannot.
    std::function<void(const DrawList::Scissor&)> _showPart;
    // Of the back buffer that the parts are shown from, once it is known to agree with the window's.
    Vec2 _bufferSize;
    // The swap of an offscreen window's one buffer asks nothing of the driver, which would gather frame after frame
    // into one scene of a software rasteriser (tens of MiB) and draw them only once it is full, or a picture is read:
    // a frame is finished as a window's is when it is shown.
    bool _offscreen = false;
};

}  // namespace qv
