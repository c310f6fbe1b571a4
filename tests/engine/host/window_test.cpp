// The game's window on a real X display: a display of the test's own, with the software rasteriser that a machine
// without a graphics card draws with, where the window is shown in parts.
#include "engine/host/window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/host/frame_loop.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "engine/ui/ui.h"
#include "support/pictures.h"
#include "support/virtual_display.h"

namespace qv {
namespace {

constexpr int kMostFramesToFollow = 120;

class WindowOnADisplay : public testing::Test {
protected:
    // Until the game has learnt of the new size from its events.
    void FollowTo(WindowSize size) {
        for (int frame = 0; frame < kMostFramesToFollow && window.PixelSize() != Vec2(size.width, size.height);
             ++frame) {
            loop.RunFrame(Application::kFrameSeconds);
        }
        ASSERT_EQ(window.PixelSize(), Vec2(size.width, size.height));
    }

    Bitmap Whole() {
        DrawList list;
        Canvas::DrawAll(list);
        const Vec2 size = Screen::Size();
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(size.x), static_cast<int>(size.y));
    }

    // A screen that stands still, and then frames that change only a part of it, as most frames of the game do: the
    // display shows the whole picture after each.
    void ExpectShownWhole(WindowSize size, const std::string& after) {
        for (const bool still : {true, false}) {
            for (int frame = 0; frame < 3; ++frame) {
                if (!still) label.SetText(std::to_string(++step));
                loop.RunFrame(Application::kFrameSeconds);
            }
            const Bitmap shown = display.WindowPicture();
            ASSERT_EQ(shown.width, size.width) << after;
            ASSERT_EQ(shown.height, size.height) << after;
            EXPECT_EQ(test::DifferentPixels(shown, Whole()), 0) << after << (still ? ", still" : "");
        }
    }

    void SetUp() override {
        ASSERT_TRUE(window.GetRenderer().IsSoftware()) << window.GetRenderer().DeviceName();
        root.Add("Backdrop").Stretch().Image(Color::Hex(0x3A2A5C));
        root.Add("Corner").BottomRight({80, 40}, {-10, 10}).Image(Color::Hex(0xE0A030));
        label = root.Add("Label").Box(40, 40, 300, 60).Text("0");
        loop.RunFrame(Application::kFrameSeconds);
    }

    test::VirtualDisplay display;
    Window window{{.title = "Quorvane", .size = {1280, 720}}};
    FrameLoop loop{window};
    Widget root = Widget::Overlay("Root", 0);
    Widget label;
    int step = 0;
};

// Growing is what used to kill the game: the changed parts of a frame were shown at the window's new size from a
// back buffer that still had the old one, which the X server refuses with an error that ends the program.
TEST_F(WindowOnADisplay, GrowingAndShrinkingItTheGameGoesOnShowingTheWholePicture) {
    for (const WindowSize size : {WindowSize{1280, 740},
                                  {1280, 760},
                                  {1024, 768},
                                  {1024, 900},
                                  {900, 600},
                                  {1920, 1080},
                                  {1280, 720},
                                  {1600, 1000},
                                  {640, 360},
                                  {1366, 768},
                                  {1024, 768},
                                  {1280, 720}}) {
        display.ResizeWindow(size);
        FollowTo(size);
        ExpectShownWhole(size, fmt::format("{}x{}", size.width, size.height));
    }
}

// A player who drags the border goes through many sizes between two frames of the game's.
TEST_F(WindowOnADisplay, SeveralChangesOfSizeBeforeAFrameAreShownAsTheLast) {
    for (const auto& [passed, last] : {std::pair{WindowSize{1920, 1080}, WindowSize{1024, 768}},
                                       {WindowSize{640, 360}, WindowSize{1600, 1000}},
                                       {WindowSize{1280, 760}, WindowSize{1280, 740}},
                                       // and back to the size that the back buffer has
                                       {WindowSize{1920, 1080}, WindowSize{1280, 740}}}) {
        display.ResizeWindow(passed);
        display.ResizeWindow(last);
        FollowTo(last);
        ExpectShownWhole(last,
                         fmt::format("{}x{} by way of {}x{}", last.width, last.height, passed.width, passed.height));
    }
}

// The display keeps nothing of a window that was off it, so the first frame after it is back is shown whole even where
// nothing changed.
TEST_F(WindowOnADisplay, MinimisedAndRestoredItShowsTheWholePictureAgain) {
    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}}) {
        display.ResizeWindow(size);
        FollowTo(size);
        display.MinimiseAndRestoreWindow();
        ExpectShownWhole(size, fmt::format("{}x{} restored", size.width, size.height));
    }
}

// A shade drawn in two parts clipped side by side, the one beside a drifting mote first, as the menu's bottom shade:
// once the other part has settled under what moves, when the mote drifts under that part, and again after the window
// changes size, the display shows the whole picture.
TEST_F(WindowOnADisplay, AShadeInTwoPartsSettledUnderWhatMovesShowsWholeAtEverySize) {
    Widget mote = root.Add("Mote").Centered({14, 14}).Image(Color{1, 1, 0.8f, 0.7f});
    Widget shade = root.Add("Shade").AlongBottom(300);
    shade.Add("Right").Anchors({0.57f, 0}, {1, 1}).Clip().Add("Whole").Stretch().Image(Color{0.05f, 0, 0.1f, 0.6f});
    shade.Add("Left").Anchors({0, 0}, {0.57f, 1}).Clip().Add("Whole").Stretch().Image(Color{0.05f, 0, 0.1f, 0.6f});
    for (const WindowSize size : {WindowSize{1280, 720}, {1007, 733}, {1600, 1000}}) {
        display.ResizeWindow(size);
        FollowTo(size);
        for (int frame = 0; frame < 70; ++frame) {
            const float drift = static_cast<float>(frame % 9);
            mote.Position({frame < 50 ? 300 + 5 * drift : -300 - 5 * drift, -380 + 3 * drift});
            loop.RunFrame(Application::kFrameSeconds);
            if (frame != 50 && frame != 69) continue;
            EXPECT_EQ(test::DifferentPixels(display.WindowPicture(), Whole()), 0)
                << size.width << "x" << size.height << ", frame " << frame;
        }
    }
}

}  // namespace
}  // namespace qv
