/*
 * Runs an Xvfb server for as long as a VirtualDisplay lives, and resizes, hides or photographs the
 * one window shown on it. The constructor forks the server, reads from a pipe the display number
 * that it chose, and connects once as proof before it changes DISPLAY. Later calls open their own
 * connection by `_name` and look the window up afresh, so it must be on screen by then. The
 * destructor restores DISPLAY before it stops the server.
 */
#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/strings.h"

// Last, since Xlib's macros would change the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qv::test {
namespace {

constexpr int kStartLimitMs = 30'000;

std::string ServerProgram() {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to /usr/bin; otherwise the first folder with an executable
    // Xvfb wins.
    for (const std::string& folder : Split(path && *path ? path : "/usr/bin", ':')) {
        const std::string program = folder + "/Xvfb";
        if (!folder.empty() && access(program.c_str(), X_OK) == 0) return program;
    }
    throw VirtualDisplayError("Xvfb is not installed (Debian: the package xvfb)");
}

// The server writes the number of the display that it chose, once it takes connections.
pid_t StartServer(const std::string& program, WindowSize screen, int numberOut) {
    const std::string fd = std::to_string(numberOut);
    const std::string geometry = fmt::format("{}x{}x24", screen.width, screen.height);
    // Holds bare pointers into `program`, `fd` and `geometry`, which must therefore live until
    // execv. The null ends the list.
    std::vector<const char*> argv = {program.c_str(),  "-displayfd", fd.c_str(), "-screen",  "0",
                                     geometry.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
    const pid_t parent = getpid();
    // Empties the stdio buffers, so that the child does not inherit text still waiting to be
    // written.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    // The copies made by dup2 lose O_CLOEXEC, so the server keeps 0, 1 and 2 while `quiet` itself
    // closes at execv.
    if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(126);
    // The death signal covers only a parent that dies after this call; comparing getppid() catches
    // one that died before it.
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(126);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    // Reached only if execv fails. _exit keeps the child from running the test program's exit
    // handlers.
    _exit(127);
}

void StopServer(pid_t server) {
    kill(server, SIGTERM);
    // Waits for the server to end and reaps it, so that no zombie process stays behind.
    waitpid(server, nullptr, 0);
}

std::string ReadNumber(int fd) {
    std::string number;
    for (char c = 0;;) {
        pollfd ready = {.fd = fd, .events = POLLIN};
        // The limit of 30 seconds holds for each byte, not for the whole number. A read of 0 bytes
        // means that the server closed its end, so an early death is noticed without waiting out
        // the limit.
        if (poll(&ready, 1, kStartLimitMs) != 1 || read(fd, &c, 1) != 1) break;
        if (c == '\n') return number;
        number += c;
    }
    throw VirtualDisplayError("Xvfb did not start");
}

// Each look at the display is a connection of its own, which a process forked from the test's may open too: two
// processes that wrote to one would confuse it.
class Connection {
public:
    explicit Connection(const std::string& name) : _display(XOpenDisplay(name.c_str())) {
        if (!_display) throw VirtualDisplayError("cannot connect to Xvfb on " + name);
    }
    ~Connection() { XCloseDisplay(_display); }
    Connection(const Connection&) = delete;

    operator Display*() const { return _display; }  // NOLINT(google-explicit-constructor)

private:
    Display* _display;
};

// The lowest bit of a mask, and its width, give a channel of a pixel.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // A mask without a set bit would keep the loop below from finding its end.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long most = mask >> shift;
    // Scales the channel to 0..255. With a mask of 0xF800, `shift` is 11 and `most` is 31, so a
    // channel value of 16 gives 16 * 255 / 31 = 131.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / most);
}

// The one window that is mapped.
::Window GameWindow(Display* display) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> shown;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // Override-redirect windows, such as menus and tooltips, bypass the window manager and
            // do not count as the game's.
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                !attributes.override_redirect) {
                shown.push_back(children[i]);
            }
        }
        XFree(children);
    }
    if (shown.size() != 1) throw VirtualDisplayError(fmt::format("{} windows are shown, not one", shown.size()));
    return shown.front();
}

}  // namespace

VirtualDisplay::VirtualDisplay(WindowSize screen) {
    const std::string program = ServerProgram();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw VirtualDisplayError("no pipe for Xvfb's display number");
    _server = StartServer(program, screen, pipeEnds[1]);
    // While this process held the writing end open, a dead server would never bring the pipe to
    // its end.
    close(pipeEnds[1]);
    // A server that did not start, or takes no connections, is stopped before the test fails.
    try {
        const std::string number = ReadNumber(pipeEnds[0]);
        // The -1 tells the catch block that this end is already closed, should the connection
        // below fail.
        close(std::exchange(pipeEnds[0], -1));
        _name = ":" + number;
        const Connection ready(_name);  // or it throws
    } catch (...) {
        if (pipeEnds[0] >= 0) close(pipeEnds[0]);
        StopServer(_server);
        throw;
    }
    // An empty DISPLAY is remembered like an unset one, and the destructor then unsets it.
    if (const char* before = std::getenv("DISPLAY")) _displayBefore = before;
    setenv("DISPLAY", _name.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay() {
    _displayBefore.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", _displayBefore.c_str(), 1);
    StopServer(_server);
}

void VirtualDisplay::ResizeWindow(WindowSize size) const {
    const Connection display(_name);
    XResizeWindow(display, GameWindow(display), static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    // Returns once the server has processed the resize; the game may still have to read the event.
    XSync(display, False);
}

void VirtualDisplay::MinimiseAndRestoreWindow() const {
    const Connection display(_name);
    // Looked up before the unmapping, since GameWindow finds only viewable windows.
    const ::Window window = GameWindow(display);
    XUnmapWindow(display, window);
    // Has the server carry out the unmapping before it is asked to map the window again.
    XSync(display, False);
    XMapWindow(display, window);
    XSync(display, False);
}

Bitmap VirtualDisplay::WindowPicture() const {
    const Connection display(_name);
    const ::Window window = GameWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) throw VirtualDisplayError("cannot read the window's picture");
    Bitmap picture = Bitmap::Blank(attributes.width, attributes.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // X counts rows from the top and the bitmap is filled from the bottom: at a height of
            // 3, row 0 goes to row 2. Each pixel takes 4 bytes.
            std::uint8_t* out =
                &picture.bytes[4 * (static_cast<std::size_t>(picture.height - 1 - y) * picture.width + x)];
            out[0] = Channel(pixel, image->red_mask);
            out[1] = Channel(pixel, image->green_mask);
            out[2] = Channel(pixel, image->blue_mask);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return picture;
}

}  // namespace qv::test
