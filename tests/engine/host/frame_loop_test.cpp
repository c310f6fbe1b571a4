/*
 * Drives the frame loop on an offscreen window, one frame at a time, and checks when it draws,
 * what the window then holds, and how it answers window events, clicks and quitting. SDL events
 * are queued by hand and wait there until the loop takes them, so a test sends first and runs a
 * frame after. RunFrame's result tells whether that frame was drawn. The last test needs no
 * window: it covers how a window's size is parsed and fitted to a desktop.
 */
#include "engine/host/frame_loop.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

class FrameLoopTest : public testing::Test {
protected:
    bool Frame(double seconds = Application::kFrameSeconds) { return loop.RunFrame(seconds); }
    // SDL copies the event into its queue, so the address of a parameter is enough.
    static void Send(SDL_Event event) { SDL_PushEvent(&event); }
    static void SendToWindow(Uint8 what) { Send({.window = {.type = SDL_WINDOWEVENT, .event = what}}); }

    // The loop is made from the window, so the window must be declared ahead of it; it is then
    // also destroyed after it.
    Window window{{.offscreen = true}};
    FrameLoop loop{window};
    Widget root = Widget::Overlay("Root", 0);
};

TEST_F(FrameLoopTest, DrawsOnlyWhenThePictureChangesOrTheWindowAsks) {
    const Widget label = root.Add("Label").Stretch().Text("one");
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame());
    label.SetText("two");
    EXPECT_TRUE(Frame());
    EXPECT_FALSE(Frame());
    SendToWindow(SDL_WINDOWEVENT_EXPOSED);
    EXPECT_TRUE(Frame());
}

// The window's own buffer keeps its picture through a swap, so a frame paints into it only what changed, a masked
// shape too, whose part is shaped in a stencil apart: the window has none.
TEST_F(FrameLoopTest, AfterPartialRepaintsTheWindowShowsTheWholePicture) {
    // A failed query leaves the variable as it was, and -1 cannot pass for the 0 expected.
    GLint stencilBits = -1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_EQ(stencilBits, 0);
    root.Add("Backdrop").Stretch().Image(Color{0.3f, 0.2f, 0.5f, 1});
    const Widget label = root.Add("Label").Box(10, 10, 120, 40).Text("one");
    const Widget porthole = root.Add("Porthole").Box(200, 10, 60, 60).Image(Color{1, 1, 1, 1}).Mask(false);
    const Widget inside = porthole.Add("Inside").Box(0, 0, 90, 30).Image(Color{0.9f, 0.6f, 0.1f, 1});
    EXPECT_TRUE(Frame());
    for (const char* text : {"two", "three"}) {
        label.SetText(text);
        // Only the first round moves this; in the second the box is the same and the text alone
        // changes.
        inside.Box(-20, 10, 90, 30);
        EXPECT_TRUE(Frame());
    }
    Bitmap shown = Bitmap::Blank(static_cast<int>(Screen::Size().x), static_cast<int>(Screen::Size().y));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Four bytes a pixel keep every row a multiple of four, so GL's default packing adds no
    // padding.
    glReadPixels(0, 0, shown.width, shown.height, GL_RGBA, GL_UNSIGNED_BYTE, shown.bytes.data());
    DrawList whole;
    Canvas::DrawAll(whole);
    EXPECT_TRUE(shown.bytes == window.GetRenderer().DrawToBitmap(whole, shown.width, shown.height).bytes);
}

TEST_F(FrameLoopTest, MinimisingPausesAndLosingFocusDoesNot) {
    SendToWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(Application::IsFocused() || Application::IsPaused());

    SendToWindow(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_FALSE(Frame());
    const double foreground = Time::Foreground();
    SendToWindow(SDL_WINDOWEVENT_RESTORED);
    // A frame of 60 seconds stands for a long time spent minimised: it draws, yet hardly any of it
    // may count as foreground time.
    EXPECT_TRUE(Frame(60));
    EXPECT_NEAR(Time::Foreground(), foreground, 0.001);
}

TEST_F(FrameLoopTest, TheLeftButtonTapsAndClosingQuits) {
    int clicks = 0;
    root.Add("Button").TopLeft({400, 400}).Button(root.AsOwner(), [&] { ++clicks; });
    Frame();
    for (const Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_LEFT}) {
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            Send({.button = {.type = type, .button = button, .x = 10, .y = 10}});
        }
    }
    // Queued behind the four mouse events, so Run takes the clicks before it ends.
    Send({.type = SDL_QUIT});
    loop.Run();
    EXPECT_EQ(clicks, 1);
}

TEST(WindowSize, IsReadStrictlyAndShrunkToTheDesktop) {
    EXPECT_EQ(WindowSize::Parse("1280x720"), (WindowSize{1280, 720}));
    for (const char* text : {"", "1280", "x720", "1280x720x2", "10x10", "-1280x720", "99999x720"}) {
        EXPECT_FALSE(WindowSize::Parse(text)) << text;
    }
    const WindowSize wanted = {1600, 900};
    EXPECT_EQ(wanted.FittedInto({1920, 1080}), wanted);
    // The tighter side sets the scale for both: 720 / 900 = 0.8 gives 1280x720 here, and 1024 /
    // 1600 = 0.64 gives 1024x576 below.
    EXPECT_EQ(wanted.FittedInto({1366, 720}), (WindowSize{1280, 720}));
    EXPECT_EQ(wanted.FittedInto({1024, 768}), (WindowSize{1024, 576}));
}

}  // namespace
}  // namespace qv
