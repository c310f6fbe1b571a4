// Runs the game in a window: passes on the system's events, steps the frames, and draws when the picture has changed.
#pragma once

#include <chrono>

#include "base/lifetime.h"
#include "engine/render/draw_list.h"

union SDL_Event;
struct SDL_WindowEvent;  // NOLINT(readability-identifier-naming): the library's name

namespace qv {

class Window;

class FrameLoop {
public:
    // Tells the interface the window's size, so make it before the first scene.
    explicit FrameLoop(Window& window);

    // Until the player closes the window or the game asks to quit.
    void Run();
    // Handles the waiting events and steps once. True when a new picture was shown.
    bool RunFrame(double elapsedSeconds);

private:
    using Moment = std::chrono::steady_clock::time_point;

    void Handle(const SDL_Event& event);
    void HandleWindow(const SDL_WindowEvent& event);
    bool PresentIfChanged();
    void WaitForNextFrame(Moment frameStart) const;

    Window& _window;
    DrawList _shown;
    DrawList _next;
    std::vector<std::int32_t> _pairs;  // of the triangles of `_next` with those of `_shown`
    bool _mustRedraw = true;
    int _quietFrames = 0;  // since the last event or change of picture
    Lifetime _lifetime;
};

}  // namespace qv
