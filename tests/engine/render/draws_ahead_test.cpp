// Draws asked for ahead of the frames that first make them, so that a software rasteriser compiles their code in
// quieter frames: each kind made once, one a frame, in frames that repaint only a part of the window, and showing
// nothing there.
#include "engine/render/draws_ahead.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kSide = 64;

DrawList Field(bool movedWhole) {
    static const Sprite picture = Sprite::Generate(
        kSide, kSide, [](int x, int y) { return Color{x / 64.0f, 0.5f, y / 64.0f, (x + y) % 3 == 0 ? 0.4f : 1}; });
    DrawList list;
    list.AddSprite({}, {}, {0, 0, kSide, kSide}, {0.1f, 0.2f, 0.3f, 1});
    list.AddSprite(picture, {}, {4, 4, kSide - 8, kSide - 8}, kWhite);
    if (movedWhole) list.MoveAddedWhole(0, 0, kSide, kSide);
    return list;
}

TEST(DrawsAhead, EachKindIsMadeOnceInAFrameThatRepaintsAPartAndShowsNothing) {
    Window window({.size = {kSide, kSide}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    if (!renderer.IsSoftware()) GTEST_SKIP() << "only a software rasteriser compiles a draw as it is first made";
    const DrawList field = Field(false);
    const DrawList::Scissor part{8, 8, 40, 40};
    const auto frame = [&](bool whole) {
        if (whole) return renderer.DrawToWindow(Field(true), kSide, kSide), renderer.DrawsMadeAhead();
        renderer.DrawToWindow(field, kSide, kSide, std::span(&part, 1));
        return renderer.DrawsMadeAhead();
    };
    renderer.DrawToWindow(field, kSide, kSide);
    const Bitmap shown = renderer.WindowPicture();
    EXPECT_EQ(frame(false), 0) << "unasked";

    ReadyTargetDrawsAhead();
    EXPECT_EQ(frame(false), 0) << "in the frame that takes the ask";
    EXPECT_EQ(frame(true), 0) << "in a frame that repaints the window whole";
    std::vector<int> made;
    for (int step = 0; step < 8; ++step) {
        made.push_back(frame(false));
        EXPECT_EQ(test::LargestDifference(renderer.WindowPicture(), shown), 0) << "after " << made.back();
    }
    ASSERT_GT(made.back(), 1);
    for (std::size_t step = 0; step < made.size(); ++step) {
        EXPECT_EQ(made[step], std::min(static_cast<int>(step) + 1, made.back())) << "one a frame";
    }
    ReadyTargetDrawsAhead();
    for (int step = 0; step < 3; ++step) EXPECT_EQ(frame(false), made.back()) << "once each";
}

// A kind made into one surface is made into the others in a new screen's first frame, where the driver finds it in
// no cache at least once.
TEST(DrawsAhead, KindsMadeIntoOneSurfaceAreMadeIntoTheOthersAtANewScreenShowingNothing) {
    Window window({.size = {kSide, kSide}, .offscreen = true});
    Renderer& renderer = window.GetRenderer();
    if (!renderer.IsSoftware()) GTEST_SKIP() << "only a software rasteriser compiles a draw as it is first made";
    const Texture layer = Texture::Target(kSide / 2, kSide / 2, [](DrawList& list) {
        list.AddSprite({}, {}, {0, 0, kSide / 2, kSide / 2}, {0.5f, 0.2f, 0.1f, 0.5f});
    });
    DrawList list = Field(false);
    list.AddSprite(Sprite::Create(layer), {}, {8, 8, 8 + kSide / 2, 8 + kSide / 2}, kWhite);
    renderer.DrawToWindow(list, kSide, kSide);
    renderer.DrawToWindow(list, kSide, kSide);
    const Bitmap shown = renderer.WindowPicture();
    EXPECT_EQ(renderer.DrawsMadeAhead(), 0) << "before a new screen";
    renderer.NewScreen();
    renderer.DrawToWindow(list, kSide, kSide);
    const int made = renderer.DrawsMadeAhead();
    EXPECT_GT(made, 0);
    EXPECT_EQ(test::LargestDifference(renderer.WindowPicture(), shown), 0);
    renderer.DrawToWindow(list, kSide, kSide);
    EXPECT_EQ(renderer.DrawsMadeAhead(), made) << "only in the screen's first frame";
}

}  // namespace
}  // namespace qv
