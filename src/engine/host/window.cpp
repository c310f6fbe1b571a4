#include "engine/host/window.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/strings.h"
#include "engine/render/changed_regions.h"
#include "engine/render/renderer.h"

#if QV_DEV
// SDL never frees what it allocates to talk to the desktop.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus"; }  // NOLINT(bugprone-reserved-identifier)
#endif

namespace qv {
namespace {

constexpr WindowSize kSmallest = {320, 180};
constexpr int kLongestSide = 8192;
// The desktop's usable area does not allow for the title bar.
constexpr int kTitleBarHeight = 48;
constexpr const char* kNoDisplay = "there is no display to open a window on";
// Each rectangle shown costs the driver a finish and the X server a round trip, more than the pixels in a few.
constexpr std::size_t kMostShownParts = 4;

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

WindowSize SizeOnDesktop(WindowSize wanted) {
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(0, &desktop) != 0 || desktop.h <= kTitleBarHeight) return wanted;
    return wanted.FittedInto({desktop.w, desktop.h - kTitleBarHeight});
}

std::optional<WindowSize> DesktopSize() {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return std::nullopt;
    return WindowSize{desktop.w, desktop.h};
}

// Windows open now: the video runs for as long as any does.
int openWindows = 0;

// A window of no display, opened and let go before this window of the desktop, left the video on its driver, which
// would take no display: the video starts again, on the driver that the desktop asks for. The graphics library stays
// loaded, and what SDL keeps of it with it.
void LeaveTheDriverOfNoDisplay() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (openWindows == 0 && driver && std::string_view(driver) == "offscreen") {
        while (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
}

void StartVideo(bool offscreen) {
    const bool driverChosen = offscreen || IsSet("SDL_VIDEODRIVER");
    if (offscreen) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // nobody would read the quit event
    } else {
        LeaveTheDriverOfNoDisplay();
    }
    if (!offscreen && !driverChosen && !IsSet("WAYLAND_DISPLAY")) {
        // Left to itself, SDL would go on to try Wayland, whose library prints complaints of its own.
        if (!IsSet("DISPLAY")) throw std::runtime_error(kNoDisplay);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(fmt::format("{} ({})", kNoDisplay, SDL_GetError()));
    }
    // When the display does not answer, SDL quietly falls back to a driver that shows nothing.
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) throw std::runtime_error(kNoDisplay);
}

SDL_Window* OpenWindow(const WindowOptions& options) {
    Renderer::TuneAllocator();
    StartVideo(options.offscreen);
    // The graphics driver starts as its library is loaded.
    const WindowSize size = options.offscreen ? options.size : SizeOnDesktop(options.size);
    const WindowSize shown = options.fullscreen ? DesktopSize().value_or(size) : size;
    Renderer::TuneRasteriser(static_cast<long>(shown.width) * shown.height);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    for (const SDL_GLattr bits : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE}) SDL_GL_SetAttribute(bits, 8);
    // Nothing is drawn with depth, and the renderer shapes masks in stencils of its own: a software rasteriser fills
    // the window's whole stencil when it makes it, as much memory as the picture, for the few frames that mask.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // The graphics driver stays loaded for the run: Mesa leaks when it is unloaded.
    if (SDL_GL_LoadLibrary(nullptr) != 0) return nullptr;

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                            size.height, flags);
}

// Under X11's GLX, Mesa can copy a rectangle of the back buffer to the window. A software rasteriser's swap copies the
// whole picture on the processor, which would cost a still screen more than the little that changes in it.
std::function<void(const DrawList::Scissor&)> PartShower(SDL_GLContext context) {
    using Display = void*;
    using Drawable = unsigned long;
    const auto find = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return {};
    // GLX hands out an entry point for any name, so its own functions are called only where it made the context.
    const auto currentContext = reinterpret_cast<void* (*)()>(find("glXGetCurrentContext"));
    if (!currentContext || currentContext() != context) return {};
    const auto currentDisplay = reinterpret_cast<Display (*)()>(find("glXGetCurrentDisplay"));
    const auto currentDrawable = reinterpret_cast<Drawable (*)()>(find("glXGetCurrentDrawable"));
    const auto extensions = reinterpret_cast<const char* (*)(Display, int)>(find("glXQueryExtensionsString"));
    const auto copy = reinterpret_cast<void (*)(Display, Drawable, int, int, int, int)>(find("glXCopySubBufferMESA"));
    if (!currentDisplay || !currentDrawable || !extensions || !copy) return {};
    const Display display = currentDisplay();
    const char* offered = display ? extensions(display, 0) : nullptr;
    if (!offered || !ContainsText(offered, "GLX_MESA_copy_sub_buffer")) return {};
    const Drawable drawable = currentDrawable();
    return [=](const DrawList::Scissor& part) {
        copy(display, drawable, part.left, part.bottom, part.right - part.left, part.top - part.bottom);
    };
}

}  // namespace

std::optional<WindowSize> WindowSize::Parse(std::string_view text) {
    const std::vector<std::string> sides = Split(text, 'x');
    if (sides.size() != 2) return std::nullopt;
    const WindowSize size = {ParseInt(sides[0]).value_or(0), ParseInt(sides[1]).value_or(0)};
    if (size.width < kSmallest.width || size.height < kSmallest.height) return std::nullopt;
    if (std::max(size.width, size.height) > kLongestSide) return std::nullopt;
    return size;
}

WindowSize WindowSize::FittedInto(WindowSize room) const {
    if (width <= room.width && height <= room.height) return *this;
    if (width * room.height > height * room.width) return {room.width, height * room.width / width};
    return {width * room.height / height, room.height};
}

Window::Window(const WindowOptions& options)
    : _window(OpenWindow(options), SDL_DestroyWindow),
      _context(_window ? SDL_GL_CreateContext(_window.get()) : nullptr, SDL_GL_DeleteContext) {
    if (!_context) throw std::runtime_error(fmt::format("cannot open an OpenGL ES 3 window ({})", SDL_GetError()));
    SDL_SetWindowMinimumSize(_window.get(), kSmallest.width, kSmallest.height);
    SDL_GL_SetSwapInterval(options.offscreen ? 0 : 1);
    _renderer = std::make_unique<Renderer>();
    if (!options.offscreen && _renderer->IsSoftware()) _showPart = PartShower(_context.get());
    // An offscreen window has one buffer, and one shown in parts is never swapped.
    if (options.offscreen || _showPart) _renderer->PaintIntoWindow();
    _offscreen = options.offscreen;
    ++openWindows;
}

Window::~Window() { --openWindows; }

void Window::Present(const DrawList& list) {
    const Vec2 size = PixelSize();
    if (!BufferAgrees(size)) return PresentWhileResizing(list, size);
    _renderer->DrawToWindow(list, static_cast<int>(size.x), static_cast<int>(size.y));
    ShowWhole();
}

void Window::Present(const DrawList& list, std::span<const DrawList::Scissor> regions,
                     std::span<const std::int32_t> pairs) {
    const Vec2 size = PixelSize();
    if (!BufferAgrees(size)) return PresentWhileResizing(list, size);
    if (!_renderer->DrawToWindow(list, static_cast<int>(size.x), static_cast<int>(size.y), regions, pairs) ||
        !_showPart) {
        ShowWhole();
        return;
    }
    for (const DrawList::Scissor& region :
         RoughlyJoinedRegions(regions, kMostShownParts, static_cast<int>(size.x), static_cast<int>(size.y))) {
        _showPart(region);
    }
}

bool Window::BufferAgrees(Vec2 size) const { return !_showPart || size == _bufferSize; }

bool Window::IsResizing() const { return !BufferAgrees(PixelSize()); }

// Mesa fits the back buffer to a window that changed size only in the first frame after a swap, and a part is shown
// from the buffer as it stands: one that reaches past it the X server refuses with an error that ends the program,
// and one from a larger buffer lands off the window. So until the two agree each frame is painted whole and swapped;
// the buffer loses its picture when it is fitted, and the frame painted into it then is shown whole.
void Window::PresentWhileResizing(const DrawList& list, Vec2 size) {
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    _renderer->DrawToWindow(list, width, height);
    if (!_renderer->WindowBufferIs(width, height)) {
        SDL_GL_SwapWindow(_window.get());
        return;
    }
    _bufferSize = size;
    ShowWhole();
}

void Window::ShowWhole() {
    if (!_showPart) {
        SDL_GL_SwapWindow(_window.get());
        if (_offscreen) _renderer->Finish();
        return;
    }
    const Vec2 size = PixelSize();
    _showPart({0, 0, static_cast<int>(size.x), static_cast<int>(size.y)});
}

Vec2 Window::PixelSize() const {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(_window.get(), &width, &height);
    return {std::max(width, 1), std::max(height, 1)};
}

Vec2 Window::ToPixels(int x, int y) const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(_window.get(), &width, &height);
    return Vec2{(x + 0.5) / std::max(width, 1), 1 - (y + 0.5) / std::max(height, 1)} * PixelSize();
}

}  // namespace qv
