// Kept pictures composed in memory over a run of frames that change what lies round them: the window's size, the
// pictures' own, where they lie, and what is drawn over them. Whatever came before, a frame shows what the rasteriser
// paints of its list.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/painted_pixels.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/target_atlas.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kSide = 256;

Texture Kept(int width, int height, Texture picture) {
    return Texture::Target(width, height,
                           [picture, width, height](DrawList& list) {
                               list.AddQuad(picture,
                                            MakeQuad({}, {0, 0, static_cast<float>(width), static_cast<float>(height)},
                                                     test::kWholeTexture, kWhite));
                           },
                           {.smooth = false, .keptInMemory = true});
}

Texture Generated(int width, int height, Texture::PixelFunction pixel) {
    return Texture::Generate(width, height, std::move(pixel), {.smooth = false});
}

// An opaque back picture, and over it one of every alpha up its rows, whose edges are clear in parts and opaque in
// others, of a width that is no multiple of four.
struct Layers {
    Texture back = Kept(kSide, kSide, Generated(kSide, kSide, [](int x, int y) {
                            return Color{x / 255.0f, 1 - y / 255.0f, (x * 7 % 256) / 255.0f, 1};
                        }));
    Texture edged = Kept(83, 61, Generated(83, 61, [](int x, int y) {
                             const bool edge = x < 3 || x > 79 || y < 2 || y > 58;
                             const float alpha = edge ? ((x + y) % 3 == 0 ? 1.0f : 0.0f) : (x * 3 % 256) / 255.0f;
                             return Color{0.9f, 0.2f, y / 60.0f, alpha};
                         }));
    Texture over =
        Kept(kSide, kSide, Generated(kSide, kSide, [](int, int y) { return Color{1, 0, 0.5f, y / 255.0f}; }));
};

void Add(DrawList& list, const Texture& texture, Vec2 at) {
    const Vec2 size = texture.Size();
    list.AddQuad(texture, MakeQuad({}, {at.x, at.y, size.x, size.y}, test::kWholeTexture, kWhite));
}

// The back picture, the others at `at` and `edgedAt`, and a plain shape over them.
DrawList Frame(const Layers& layers, Vec2 at = {}, Vec2 edgedAt = {-7, -5}) {
    DrawList list;
    Add(list, layers.back, {});
    Add(list, layers.over, at);
    Add(list, layers.edged, edgedAt);
    list.AddSprite({}, {}, {30, 40, 50, 60}, {0.1f, 0.3f, 0.9f, 0.6f});
    return list;
}

struct Shown {
    int different = 0;
    double composed = 0;
};

// The window's picture of a frame against the rasteriser's of the same list.
Shown Draw(Renderer& renderer, const DrawList& list, int width, int height) {
    renderer.DrawToWindow(list, width, height);
    const Bitmap shown = renderer.WindowPicture();
    return {test::DifferentPixels(shown, renderer.DrawToBitmap(list, width, height)), renderer.LastPainted().composed};
}

// Over the composed pictures, each region takes in memory the shapes before the first that reads what memory does not
// hold there, a repeating picture's; the rasteriser paints that one and all after it, the very pixels of the list.
TEST(ComposedLayersInSequence, ShapesOverThePicturesArePaintedInMemoryUpToOneThatMemoryDoesNotHold) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const Texture repeating = Texture::Generate(
        16, 16, [](int x, int y) { return Color{0.3f, x / 15.0f, y / 15.0f, 0.8f}; }, {.repeat = true});
    DrawList list = Frame(layers);
    list.AddQuad(repeating, MakeQuad({}, {100, 100, 60, 50}, test::kWholeTexture, kWhite));
    list.AddSprite({}, {}, {60, 90, 80, 100}, {0.9f, 0.8f, 0.1f, 0.5f});
    EXPECT_EQ(Draw(renderer, list, kSide, kSide).different, 0);
    const std::vector<DrawList::Scissor> regions = {{0, 0, 80, kSide}, {80, 0, kSide, kSide}};
    for (int frame = 0; frame < 2; ++frame) {
        renderer.DrawToWindow(list, kSide, kSide, regions);
        const PaintedPixels& painted = renderer.LastPainted();
        // Beyond the first region, the repeating picture and the shape over it.
        EXPECT_EQ(painted.Total() - painted.copied, 60 * 50 + 60 * 100) << frame;
        EXPECT_GE(painted.composed, kSide * kSide + 50 * 60 + 20 * 100) << frame;
        EXPECT_EQ(test::DifferentPixels(renderer.WindowPicture(), renderer.DrawToBitmap(list, kSide, kSide)), 0)
            << frame;
    }
}

// Narrower, to odd sizes, wider than the back picture (which then no longer covers the window, so the layers over it
// are painted in memory by their triangles instead of composed) and back: each size's first frame paints anew and the
// next paints in memory, each the very pixels of its list.
TEST(ComposedLayersInSequence, AWindowResizedBetweenFramesShowsWhatItsListPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const struct {
        int width, height;
    } sizes[] = {{kSide, kSide}, {200, 180},     {255, 253}, {301, 256},
                 {kSide, 251},   {kSide, kSide}, {17, 9},    {kSide, kSide}};
    const DrawList list = Frame(layers);
    for (const auto& [width, height] : sizes) {
        for (int frame = 0; frame < 2; ++frame) {
            const Shown shown = Draw(renderer, list, width, height);
            EXPECT_EQ(shown.different, 0) << width << "x" << height << ", frame " << frame;
            if (frame == 1) EXPECT_GT(shown.composed, 0) << width << "x" << height;
        }
    }
}

// Odd and negative places, the edged picture past every edge of the window in turn, and moved every frame.
TEST(ComposedLayersInSequence, PicturesLaidPastTheWindowsEdgesShowWhatTheRasteriserPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const std::array<std::array<Vec2, 2>, 6> places = {{{{{-3, 5}, {-7, -5}}},
                                                        {{{-255, -1}, {250, 230}}},
                                                        {{{1, 255}, {-82, 100}}},
                                                        {{{255, -255}, {100, -60}}},
                                                        {{{0, 0}, {173, 195}}},
                                                        {{{-300, 0}, {300, 300}}}}};
    Draw(renderer, Frame(layers), kSide, kSide);
    for (const auto& [at, edgedAt] : places) {
        const Shown shown = Draw(renderer, Frame(layers, at, edgedAt), kSide, kSide);
        EXPECT_EQ(shown.different, 0) << at.x << "," << at.y << " and " << edgedAt.x << "," << edgedAt.y;
        EXPECT_GT(shown.composed, 0) << at.x << "," << at.y;
    }
}

// A picture painted anew goes by the rasteriser in the frame that paints it, and composes in the next from its new
// pixels, never the old ones kept in memory.
TEST(ComposedLayersInSequence, APicturePaintedAnewComposesItsNewPixels) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const DrawList list = Frame(layers);
    Draw(renderer, list, kSide, kSide);
    ASSERT_GT(Draw(renderer, list, kSide, kSide).composed, 0);
    for (const float red : {0.0f, 0.6f, 1.0f}) {
        const Texture changed = Generated(kSide, kSide, [red](int x, int) { return Color{red, 0.5f, 0, x / 255.0f}; });
        layers.over.SetPainter([changed](DrawList& into) {
            into.AddQuad(changed, MakeQuad({}, {0, 0, kSide, kSide}, test::kWholeTexture, kWhite));
        });
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(Draw(renderer, list, kSide, kSide).different, 0) << red << ", frame " << frame;
    }
}

// A clip that leaves some of the window to the back picture alone, and a mask over the composed pictures, as a
// popup's round corners, after which the frame may go by the rasteriser alone.
TEST(ComposedLayersInSequence, WhatIsMaskedOrClippedOverThemShowsWhatTheRasteriserPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const Texture round = Generated(64, 64, [](int x, int y) {
        const int dx = x - 32, dy = y - 32;
        return Color{1, 1, 1, dx * dx + dy * dy < 900 ? 1.0f : 0.0f};
    });
    for (const bool masked : {false, true, false}) {
        DrawList list;
        Add(list, layers.back, {});
        list.PushClip({10, 20, 150, 200});
        Add(list, layers.over, {3, -4});
        list.PopClip();
        Add(list, layers.edged, {101, 37});
        if (masked) {
            list.BeginMask();
            Add(list, round, {60, 60});
            list.EndMask();
        }
        list.AddSprite({}, {}, {40, 40, 120, 120}, {0.8f, 0.1f, 0.2f, 0.7f});
        if (masked) list.PopMask();
        for (int frame = 0; frame < 2; ++frame) {
            const Shown shown = Draw(renderer, list, kSide, kSide);
            EXPECT_EQ(shown.different, 0) << masked << ", frame " << frame;
            if (!masked && frame == 1) EXPECT_GT(shown.composed, 0);
        }
    }
}

// A frame is shown once it is painted, so the next one composes into the picture that the last was copied from: one
// picture of the window's size serves them all. Frames not waited for between show each its own list too, whichever
// picture they take.
TEST(ComposedLayersInSequence, FramesShownOneAfterAnotherComposeIntoOnePicture) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    constexpr int kWidth = 241, kHeight = 233;
    for (int frame = 0; frame < 6; ++frame) {
        const Shown shown = Draw(renderer, Frame(layers, {static_cast<float>(frame), 0}), kWidth, kHeight);
        EXPECT_EQ(shown.different, 0) << frame;
        if (frame > 0) EXPECT_GT(shown.composed, 0) << frame;
    }
    EXPECT_EQ(test::TexturesOfSize(kWidth, kHeight).size(), 1U);
    for (int frame = 0; frame < 6; ++frame)
        renderer.DrawToWindow(Frame(layers, {0, static_cast<float>(frame)}), kWidth, kHeight);
    const DrawList last = Frame(layers, {0, 5});
    EXPECT_EQ(test::DifferentPixels(renderer.WindowPicture(), renderer.DrawToBitmap(last, kWidth, kHeight)), 0);
    EXPECT_LE(test::TexturesOfSize(kWidth, kHeight).size(), 2U);
}

// Counted, a composed frame copies the regions and composes the pictures and the plain shape over them in memory,
// whatever the regions and wherever the pictures lie, painting nothing by the rasteriser; its composed pixels are no
// more than the pictures' and the shape's within the regions.
TEST(ComposedLayersInSequence, AComposedFrameCountsWhatItCopiesComposesAndPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    using Regions = std::vector<DrawList::Scissor>;
    const struct {
        Vec2 at, edgedAt;
        Regions regions;
    } cases[] = {{{}, {-7, -5}, {{0, 0, kSide, kSide}}},
                 {{-3, 5}, {250, 230}, {{0, 0, 100, kSide}, {150, 20, kSide, 90}}},
                 {{255, -255}, {40, 50}, {{20, 30, 90, 110}}}};
    Draw(renderer, Frame(layers), kSide, kSide);
    for (const auto& [at, edgedAt, regions] : cases) {
        renderer.DrawToWindow(Frame(layers, at, edgedAt), kSide, kSide, regions);
        const PaintedPixels& painted = renderer.LastPainted();
        double area = 0, sprite = 0, pictures = 0;
        for (const DrawList::Scissor& region : regions) {
            area += static_cast<double>(region.right - region.left) * (region.top - region.bottom);
            const auto within = [&](DrawList::Scissor shape) {
                const int across = std::min(shape.right, region.right) - std::max(shape.left, region.left);
                const int up = std::min(shape.top, region.top) - std::max(shape.bottom, region.bottom);
                return across > 0 && up > 0 ? static_cast<double>(across) * up : 0.0;
            };
            sprite += within({30, 40, 80, 100});
            pictures += within({0, 0, kSide, kSide}) +
                        within({static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x) + kSide,
                                static_cast<int>(at.y) + kSide}) +
                        within({static_cast<int>(edgedAt.x), static_cast<int>(edgedAt.y),
                                static_cast<int>(edgedAt.x) + 83, static_cast<int>(edgedAt.y) + 61});
        }
        EXPECT_EQ(painted.copied, area) << at.x;
        EXPECT_EQ(painted.Total() - painted.copied, 0) << at.x;
        EXPECT_GE(painted.hidden, 0) << at.x;
        EXPECT_GE(painted.composed, area + sprite) << at.x;
        EXPECT_LE(painted.composed, pictures + sprite) << at.x;
    }
}

// A kept picture and a cell of an atlas that the frame's own pass paints anew by the rasteriser, as a pan's last frame
// paints the coming wave's figures and plates, are read back once painted: memory lays them over the composed pictures
// as well, and leaves the rasteriser nothing, within a level of what it paints of the list.
TEST(ComposedLayersInSequence, PicturesThatTheFramePaintsAnewAreLaidOverInMemoryToo) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Layers layers;
    const TargetAtlas atlas{64, "figures"};
    Color color = test::kRed;
    const Texture kept = Texture::Target(40, 30, [&](DrawList& into) { into.AddSprite({}, {}, {3, 2, 30, 20}, color); },
                                         {.smooth = false, .keptInMemory = true});
    // Plain shapes, which the rasteriser paints into the atlas; one with its edges between pixels.
    const Texture cell = atlas.Target(20, 24, [&](DrawList& into) {
        into.AddSprite({}, {}, {2.3f, 1.6f, 12, 18.5f}, color.WithAlpha(0.6f));
        into.AddSprite({}, {}, {8, 4, 9, 9}, color);
    });
    const auto frame = [&] {
        DrawList list = Frame(layers);
        Add(list, kept, {50, 60});
        Add(list, cell, {120, 90});
        list.AddSprite({}, {}, {125, 95, 30, 6}, {1, 1, 1, 0.5f});
        return list;
    };
    Draw(renderer, frame(), kSide, kSide);
    for (const Color next : {Color{0.2f, 1, 0.3f, 1}, Color{0, 0.4f, 1, 0.8f}}) {
        color = next;
        const DrawList list = frame();
        renderer.DrawToWindow(list, kSide, kSide);
        const PaintedPixels& painted = renderer.LastPainted();
        EXPECT_EQ(painted.Total() - painted.copied, 0) << "left to the rasteriser";
        EXPECT_GT(painted.targets, 0) << "the pictures painted anew";
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(list, kSide, kSide)), 1);
    }
}

}  // namespace
}  // namespace qv
