#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/math.h"
#include "engine/host/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/pictures_ahead.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/pictures.h"
#include "support/virtual_display.h"

namespace qv {
namespace {

constexpr int kSide = 256;

// Opaque squares on clear ones, as sharp as a figure's edges at every level, so that no level paints as the next one
// would.
Color Squares(int x, int y) {
    const bool on = (x / 13 + y / 13) % 2 == 0;
    return on ? Color{x / 255.0f, y / 255.0f, 0.6f, 1} : Color{0, 0, 0, 0};
}

// Pictures from files drawn smaller than they are, so that each reads a level of its own, drifting by a pixel
// over a still backdrop, so that the frames paint them over it in memory: their levels read ahead in a new screen's
// first frames, or by the first frame that paints them in memory in an older screen, or ahead of it as they are asked
// for ahead while the frames show none of them, each frame shows what painting its whole list would.
TEST(LevelsAhead, ShowWhatPaintingTheWholeListWould) {
    const std::filesystem::path file = test::SavedPicture(kSide, kSide, Squares, "levels-ahead");
    // On a display of the test's own, the window's renderer paints over what memory holds.
    const test::VirtualDisplay display;
    enum class Read { NewScreen, Older, Asked };
    for (const Read read : {Read::NewScreen, Read::Older, Read::Asked}) {
        Window window{{.title = "Quorvane", .size = {kSide, kSide}}};
        Renderer& renderer = window.GetRenderer();
        if (read == Read::NewScreen) renderer.NewScreen();
        const Texture small = Texture::FromFile(file, kSide, kSide);
        const Texture smaller = Texture::FromFile(file, kSide, kSide);
        const Texture backdrop = Texture::Generate(
            kSide, kSide, [](int x, int y) { return Color{x / 255.0f, 0.3f, y / 255.0f, 1}; }, {.smooth = false});
        // Asked for, they are drawn first, then left out for longer than their levels are held unread, asked for
        // again and drawn once more.
        const bool asked = read == Read::Asked;
        const auto shown = [&](int frame) { return !asked || frame < 4 || frame >= 140; };
        const std::vector<std::string> apart = test::FramesApartFromWhole(renderer, asked ? 150 : 40, [&](int frame) {
            DrawList list, pictures;
            list.AddQuad(backdrop, MakeQuad({}, {0, 0, kSide, kSide}, test::kWholeTexture, kWhite));
            const auto drift = static_cast<float>(frame % 2);
            pictures.AddQuad(small, MakeQuad({}, {20 + drift, 30, 120, 120}, test::kWholeTexture, kWhite));
            pictures.AddQuad(smaller, MakeQuad({}, {150, 40 + drift, 60, 60}, test::kWholeTexture, {1, 0.9f, 0.8f, 1}));
            if (shown(frame)) list.AddMoved(pictures, 0, 0);
            if (asked && frame == 130) ReadPicturesAhead(std::move(pictures), kSide, kSide, AsDrawn::Yes);
            list.AddSprite({}, {}, {static_cast<float>(10 + frame * 11 % 220), 60, 12, 12}, kWhite.WithAlpha(0.7f));
            return test::ShownFrame{std::move(list), kSide, kSide};
        });
        EXPECT_TRUE(apart.empty()) << static_cast<int>(read) << ": " << fmt::format("{}", fmt::join(apart, "; "));
    }
}

}  // namespace
}  // namespace qv
