// A large render target that frames paint ahead of those that show it, as a held cache asks for a pan's layers: it is
// painted in bands of rows, a share of a frame at a time, and whenever a frame shows it, the bands done or not, it
// shows the very pixels of the target painted whole.
#include <gtest/gtest.h>

#include "engine/host/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kWindow = 64;
// What a frame may paint ahead, as the renderer holds it: 750 rows of the target.
constexpr double kAheadPixelsAFrame = 1.2e6;

// A layer's picture: a small one stretched over the target, read between its texels, and a turned bar over it.
void PaintLayer(DrawList& into) {
    static const Sprite hills = Sprite::Generate(
        300, 180, [](int x, int y) { return Color{x / 300.0f, (x * y) % 97 / 97.0f, y / 180.0f, y < 40 ? 0.5f : 1}; });
    into.AddSprite(hills, {}, {0, 0, kWidth, kHeight}, kWhite);
    into.AddQuad({}, MakeQuad(Transform2D::From({800, 500}, 30), {-20, -600, 40, 1200}, {0, 0, 1, 1},
                              Color{1, 0.9f, 0.6f, 0.4f}));
}

Bitmap ShownAtOwnSize(Renderer& renderer, const Texture& target) {
    DrawList list;
    list.AddQuad(target, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    return renderer.DrawToBitmap(list, kWidth, kHeight);
}

TEST(TargetsPaintedAhead, ShowThePixelsOfTheTargetPaintedWholeWheneverAFrameShowsThem) {
    Window window({.size = {kWindow, kWindow}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    const Bitmap whole = ShownAtOwnSize(renderer, Texture::Target(kWidth, kHeight, PaintLayer));
    renderer.CountPixels(true);
    for (const int aheadFrames : {0, 1, 2, 4}) {
        const Texture banded = Texture::Target(kWidth, kHeight, PaintLayer, {.paintedAheadInBands = true});
        DrawList ahead;
        ahead.AddSprite({}, {}, {0, 0, kWindow, kWindow}, kWhite);
        ahead.AddQuad(banded, MakeQuad({}, {kWindow / 2, kWindow / 2, 0, 0}, test::kWholeTexture, kWhite));
        // What is drawn into a bitmap counts towards the window's frame in which it is drawn.
        renderer.DrawToWindow({}, kWindow, kWindow);
        for (int frame = 0; frame < aheadFrames; ++frame) {
            renderer.DrawToWindow(ahead, kWindow, kWindow);
            const double painted = renderer.LastPainted().targets;
            // A band of 750 rows, then the other 250, then nothing.
            if (frame < 2) EXPECT_GT(painted, 0) << "ahead frame " << frame;
            if (frame == 0) EXPECT_LT(painted, kAheadPixelsAFrame * 1.1) << "a share of the target";
            if (frame >= 2) EXPECT_EQ(painted, 0) << "ahead frame " << frame;
        }
        EXPECT_EQ(test::LargestDifference(ShownAtOwnSize(renderer, banded), whole), 0) << "after " << aheadFrames;
    }
}

}  // namespace
}  // namespace qv
