#include "engine/host/frame_loop.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <thread>

#include "engine/host/window.h"
#include "engine/render/changed_regions.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "platform/device.h"

namespace qv {
namespace {

using SteadyClock = std::chrono::steady_clock;

// A screen that has stood still for this many frames is stepped less often, until something happens.
constexpr int kFramesUntilIdle = 45;
constexpr int kIdleFrameMs = 50;
constexpr int kPausedFrameMs = 500;
// A changed shape marks in each band of this many rows only what it reaches across there, and what changed in a band
// joins only what lies near it in the same band: a turned part, or shapes that touch at a corner, change no rectangle
// round them all.
constexpr int kChangedBandRows = 16;

std::optional<Key> KeyOf(const SDL_KeyboardEvent& event) {
    switch (event.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return event.repeat ? std::nullopt : std::optional(Key::Back);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_DELETE: return Key::Delete;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_HOME: return Key::Home;
        case SDLK_END: return Key::End;
        case SDLK_v: return event.keysym.mod & KMOD_CTRL ? std::optional(Key::Paste) : std::nullopt;
        default: return std::nullopt;
    }
}

std::optional<InputEvent> InputOf(const SDL_Event& event, const Window& window) {
    using Kind = InputEvent::Kind;
    switch (event.type) {
        case SDL_MOUSEMOTION:
            return InputEvent{.kind = Kind::PointerMove, .position = window.ToPixels(event.motion.x, event.motion.y)};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            return InputEvent{.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::PointerDown : Kind::PointerUp,
                              .position = window.ToPixels(event.button.x, event.button.y)};
        case SDL_MOUSEWHEEL:
            return InputEvent{.kind = Kind::Wheel,
                              .position = window.ToPixels(event.wheel.mouseX, event.wheel.mouseY),
                              .wheel = {event.wheel.preciseX, event.wheel.preciseY}};
        case SDL_KEYDOWN:
            if (const std::optional<Key> key = KeyOf(event.key)) {
                return InputEvent{.kind = Kind::Key, .key = *key, .text = key == Key::Paste ? Clipboard::Text() : ""};
            }
            break;
        case SDL_TEXTINPUT: return InputEvent{.kind = Kind::Text, .text = event.text.text};
        default: break;
    }
    return std::nullopt;
}

// An input method would otherwise swallow keys while no field is being edited.
void SyncTextInput() {
    const bool wanted = Input::WantsText();
    if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    wanted ? SDL_StartTextInput() : SDL_StopTextInput();
}

}  // namespace

FrameLoop::FrameLoop(Window& window) : _window(window) {
    Screen::SetSize(window.PixelSize());
    Scenes::Loaded().Subscribe(&_lifetime, [this] { _window.GetRenderer().NewScreen(); });
}

void FrameLoop::Run() {
    Moment previous = SteadyClock::now();
    while (!Application::IsQuitRequested()) {
        const Moment now = SteadyClock::now();
        RunFrame(std::chrono::duration<double>(now - std::exchange(previous, now)).count());
        WaitForNextFrame(now);
    }
}

bool FrameLoop::RunFrame(double elapsedSeconds) {
    // Time spent minimised passes before the event that ends the pause.
    if (Application::IsPaused()) Application::Step(std::exchange(elapsedSeconds, 0));
    for (SDL_Event event; SDL_PollEvent(&event);) Handle(event);

    bool presented = false;
    Application::Step(elapsedSeconds, [&] { presented = PresentIfChanged(); });
    _quietFrames = presented ? 0 : std::min(_quietFrames + 1, kFramesUntilIdle);
    SyncTextInput();
    return presented;
}

void FrameLoop::Handle(const SDL_Event& event) {
    _quietFrames = 0;
    if (event.type == SDL_QUIT) {
        Application::Quit();
    } else if (event.type == SDL_WINDOWEVENT) {
        HandleWindow(event.window);
    } else if (event.type == SDL_APP_LOWMEMORY) {
        Application::LowMemory().Raise();
    } else if (const std::optional<InputEvent> input = InputOf(event, _window)) {
        Input::Feed(*input);
    }
}

void FrameLoop::HandleWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED: return Application::SetPaused(true);
        case SDL_WINDOWEVENT_FOCUS_LOST: return Application::SetFocused(false);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::SetPaused(false);
            Application::SetFocused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: Application::SetPaused(false); break;
        default: break;
    }
    // Moving to another display changes the size in pixels too, so it is simply read after every event.
    Screen::SetSize(_window.PixelSize());
    _mustRedraw = true;
}

bool FrameLoop::PresentIfChanged() {
    _next.Clear();
    Canvas::DrawAll(_next);
    if (std::exchange(_mustRedraw, false) || _window.IsResizing()) {
        _window.Present(_next);
    } else {
        const Vec2 size = _window.PixelSize();
        const std::vector<DrawList::Scissor> regions = ChangedRegions(
            _shown, _next, static_cast<int>(size.x), static_cast<int>(size.y), &_pairs, kChangedBandRows);
        if (regions.empty()) return false;
        _window.Present(_next, regions, _pairs);
    }
    _window.GetRenderer().FrameShown();
    std::swap(_next, _shown);
    return true;
}

void FrameLoop::WaitForNextFrame(Moment frameStart) const {
    if (Application::IsPaused() || _quietFrames >= kFramesUntilIdle) {
        SDL_WaitEventTimeout(nullptr, Application::IsPaused() ? kPausedFrameMs : kIdleFrameMs);
        return;
    }
    // A little short of the frame's length, so that a display of the same rate sets the pace.
    const int rate = Application::TargetFrameRate();
    const std::chrono::duration<double> length(rate > 0 ? 1.0 / rate : Application::kFrameSeconds);
    std::this_thread::sleep_until(frameStart + length * 0.96);
}

}  // namespace qv
