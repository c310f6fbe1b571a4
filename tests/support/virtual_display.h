// An X server of the test's own that shows nothing on any screen (Xvfb), for tests that need a real window: DISPLAY
// names it while this object lives. The server dies with the thread that started it, so a crashed test leaves none
// behind. A test that cannot start one fails; it is never skipped.
//
// The display has no window manager, so this object plays one: it moves the border of the game's window as a player
// dragging it would, and reads back what the window shows on the display.
#pragma once

#include <sys/types.h>

#include <stdexcept>
#include <string>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"

namespace qv::test {

struct VirtualDisplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class VirtualDisplay {
public:
    // Throws VirtualDisplayError. Large enough that a window grown to 1920 x 1080 stays on it, where it opened.
    explicit VirtualDisplay(WindowSize screen = {3840, 2160});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;

    // ":N".
    const std::string& Name() const { return _name; }

    // Gives the game's window, the one that is mapped, this size, and waits until the server has done so. The game
    // learns of it from its own events. Throws VirtualDisplayError when there is no such window.
    void ResizeWindow(WindowSize size) const;
    // Takes the game's window off the display and puts it back, as a window manager minimises and restores it: the
    // server keeps nothing of what it showed.
    void MinimiseAndRestoreWindow() const;
    // What the game's window shows on the display now, its first row the bottom one, as a Bitmap's is.
    Bitmap WindowPicture() const;

private:
    pid_t _server = -1;
    std::string _name;
    std::string _displayBefore;
};

}  // namespace qv::test
