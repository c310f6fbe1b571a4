#include "engine/render/composed_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kSide = 256;

// Four at a time or one by one, every pixel blends as one alone does; a colour over its alpha, as an additive
// shape's, is held to 255.
TEST(ComposedLayers, RowsBlendAsOnePixelDoes) {
    std::vector<std::uint8_t> over, under;
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int below = 0; below < 256; ++below) {
            over.insert(over.end(), {static_cast<std::uint8_t>(alpha * below / 255), 0,
                                     static_cast<std::uint8_t>(255 - below), static_cast<std::uint8_t>(alpha)});
            under.insert(under.end(), {static_cast<std::uint8_t>(below), static_cast<std::uint8_t>(255 - below),
                                       static_cast<std::uint8_t>(below / 3), 255});
        }
    }
    std::vector<std::uint8_t> blended = under;
    // An odd count leaves some to blend one by one.
    BlendRow(blended.data(), over.data(), static_cast<int>(over.size() / 4) - 3);
    BlendRow(blended.data() + blended.size() - 12, over.data() + over.size() - 12, 3);
    for (std::size_t i = 0; i < over.size(); ++i) {
        const std::size_t alpha = i / 4 * 4 + 3;
        ASSERT_EQ(blended[i], Over(over[i], over[alpha], under[i])) << i;
    }
    EXPECT_EQ(Over(200, 100, 200), 255);
    EXPECT_EQ(Over(0, 255, 200), 0);
    EXPECT_EQ(Over(0, 0, 200), 200);
}

// An opaque picture of every level of `under` across, and over it one of every alpha up the rows, each channel's colour
// a share of it: together every pair of the two.
Texture Pictured(const Texture& picture) {
    return Texture::Target(kSide, kSide,
                           [picture](DrawList& list) {
                               list.AddQuad(picture, MakeQuad({}, {0, 0, kSide, kSide}, test::kWholeTexture, kWhite));
                           },
                           {.smooth = false, .keptInMemory = true});
}

struct Layers {
    Texture under = Pictured(Texture::Generate(
        kSide, kSide, [](int x, int) { return Color{x / 255.0f, 1 - x / 255.0f, (x * 7 % 256) / 255.0f, 1}; },
        {.smooth = false}));
    Texture over = Pictured(
        Texture::Generate(kSide, kSide, [](int, int y) { return Color{1, 0, 0.5f, y / 255.0f}; }, {.smooth = false}));
    Texture beside = Pictured(
        Texture::Generate(kSide, kSide, [](int x, int y) { return Color{0.2f, 0.9f, 0.4f, ((x + y) % 256) / 255.0f}; },
                          {.smooth = false}));
};

// The three kept pictures, the last moved and clipped, and a plain shape over them, which the rasteriser paints.
DrawList Frame(const Layers& layers, Vec2 shift = {5, -3}) {
    DrawList list;
    const auto add = [&](const Texture& texture, Vec2 at) {
        list.AddQuad(texture, MakeQuad({}, {at.x, at.y, kSide, kSide}, test::kWholeTexture, kWhite));
    };
    add(layers.under, {});
    add(layers.over, {});
    list.PushClip({0, 0, 200, 180});
    add(layers.beside, shift);
    list.PopClip();
    list.AddSprite({}, {}, {30, 40, 50, 60}, {0.1f, 0.3f, 0.9f, 0.6f});
    return list;
}

// The window's picture of a frame painted whole, and what it composed.
struct Shown {
    Bitmap picture;
    PaintedPixels painted;
};
Shown Paint(Renderer& renderer, const DrawList& list) {
    renderer.DrawToWindow(list, kSide, kSide);
    return {renderer.WindowPicture(), renderer.LastPainted()};
}

// The frame that paints the pictures lays them by the rasteriser; the next reads them back and composes them, every
// level of every pair the very same, offset and clipped, and a frame repainted in regions too.
TEST(ComposedLayers, PaintTheVeryPixelsThatTheRasteriserPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const Shown painted = Paint(renderer, Frame(layers));
    EXPECT_EQ(painted.painted.composed, 0);
    const Shown composed = Paint(renderer, Frame(layers));
    // The first row of the alphas is clear, and the last opaque, over the first picture.
    EXPECT_GT(composed.painted.composed, 2 * kSide * kSide);
    EXPECT_LT(composed.painted.composed, 2 * kSide * kSide + 195 * 180 - kSide);
    EXPECT_EQ(composed.painted.copied, kSide * kSide);
    EXPECT_EQ(test::DifferentPixels(composed.picture, painted.picture), 0);

    const DrawList moved = Frame(layers, {-7, 4});
    const std::array<DrawList::Scissor, 2> regions = {{{0, 0, 100, 256}, {150, 20, 256, 90}}};
    renderer.DrawToWindow(moved, kSide, kSide, regions);
    EXPECT_EQ(renderer.LastPainted().copied, 100 * 256 + 106 * 70);
    EXPECT_GT(renderer.LastPainted().composed, 100 * 256 + 106 * 70);
    const Bitmap shown = renderer.WindowPicture(), expected = renderer.DrawToBitmap(moved, kSide, kSide);
    int different = 0;
    for (const DrawList::Scissor& region : regions) {
        for (int y = region.bottom; y < region.top; ++y) {
            for (int x = region.left; x < region.right; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * kSide + x) * 4;
                different += !std::equal(&shown.bytes[at], &shown.bytes[at + 3], &expected.bytes[at]);
            }
        }
    }
    EXPECT_EQ(different, 0);
}

// Layers that the processor would not paint as the rasteriser does go as they are: a first one that is not opaque or
// leaves some of the window, one laid between pixels, or one that its cache does not keep in memory.
TEST(ComposedLayers, OnlyPicturesLaidAtTheirOwnSizeOverAnOpaqueOneCompose) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const Texture unkept = Texture::Target(kSide, kSide, [](DrawList&) {}, {.smooth = false});
    const struct {
        Texture first;
        Vec2 at;
        Texture second;
        Vec2 secondAt;
    } cases[] = {{layers.over, {}, layers.beside, {}},
                 {layers.under, {2, 0}, layers.over, {}},
                 {layers.under, {}, layers.over, {0.5f, 0}},
                 {layers.under, {}, unkept, {}}};
    for (const auto& [first, at, second, secondAt] : cases) {
        DrawList list;
        list.AddQuad(first, MakeQuad({}, {at.x, at.y, kSide, kSide}, test::kWholeTexture, kWhite));
        list.AddQuad(second, MakeQuad({}, {secondAt.x, secondAt.y, kSide, kSide}, test::kWholeTexture, kWhite));
        Paint(renderer, list);
        const Shown again = Paint(renderer, list);
        EXPECT_EQ(again.painted.composed, 0) << at.x << "," << secondAt.x;
        EXPECT_EQ(test::DifferentPixels(again.picture, renderer.DrawToBitmap(list, kSide, kSide)), 0);
    }
}

}  // namespace
}  // namespace qv
