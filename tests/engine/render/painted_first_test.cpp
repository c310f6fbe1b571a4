#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/gpu.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_rings.h"
#include "engine/render/texture_state.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A target of the battle's layers with a plain triangle over it, as its scenery, which is then painted in memory too.
Texture Scenery(const Texture& layers, std::shared_ptr<float> alpha) {
    return Texture::Target(kWidth, kHeight,
                           [layers, alpha](DrawList& list) {
                               list.AddQuad(layers, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
                               const std::vector<Vertex> beam = {{{20, 10}, {}, {1, 0.9f, 0.5f, *alpha}},
                                                                 {{300, 60}, {}, {1, 0.9f, 0.5f, *alpha}},
                                                                 {{160, 230}, {}, {1, 0.9f, 0.5f, 0}}};
                               list.AddTriangles({}, beam, std::vector<std::uint16_t>{0, 1, 2});
                           },
                           {.smooth = false});
}

// Over the scenery, as the field over a battle's: a glow's falloff, a tinted picture, then one read nearest, which
// memory does not paint, over the left half only, and added light and plain colour over both halves. `asked`, where
// given, comes right after the scenery as a quad of no size at the middle of the screen.
DrawList Field(const Texture& scenery, float shift, const Texture* asked = nullptr) {
    static const Texture glow = FalloffPicture(HaloFalloff(), 64);
    static const Texture figure = Texture::Generate(37, 29, [](int x, int y) {
        return Color{(x * 7 % 256) / 255.0f, (y * 9 % 256) / 255.0f, 0.4f, (x + y) % 4 ? 1.0f : 0.3f};
    });
    static const Texture blocky = Texture::Generate(
        5, 5, [](int x, int y) { return Color{0.2f, (x + y) % 2 ? 0.9f : 0.1f, 0.6f, 0.7f}; }, {.smooth = false});
    DrawList list;
    list.AddQuad(scenery, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    if (asked) list.AddQuad(*asked, MakeQuad({}, {kWidth / 2.0f, kHeight / 2.0f, 0, 0}, {0, 0, 1, 1}, kWhite));
    list.AddQuad(glow, MakeQuad(Transform2D::From({90 + shift, 120}), {-70, -40, 140, 80}, test::kWholeTexture,
                                {0.6f, 0.8f, 1, 0.9f}));
    list.AddQuad(figure, MakeQuad(Transform2D::From({100 + shift, 130}, 17, {2.3f, 2.3f}), {-18.5f, -14.5f, 37, 29},
                                  test::kWholeTexture, {1, 0.8f, 0.7f, 0.9f}));
    list.AddQuad(blocky,
                 MakeQuad(Transform2D::From({60 + shift, 60}), {-30, -30, 60, 60}, test::kWholeTexture, kWhite));
    list.AddQuad(figure,
                 MakeQuad(Transform2D::From({230 - shift, 110}, -31, {1.6f, 1.6f}), {-18.5f, -14.5f, 37, 29},
                          test::kWholeTexture, {0.5f, 0.7f, 1, 1}),
                 Blend::Additive);
    list.AddQuad({}, MakeQuad({}, {40 + shift, 150, 240, 60}, test::kWholeTexture, {0.1f, 0.3f, 0.2f, 0.35f}));
    return list;
}

// An offscreen window that counts what it paints, whose scenery is painted in memory once it has drawn it three times:
// the layers are read back in the frame after the one that paints them.
struct SceneryHeld {
    SceneryHeld() {
        renderer.CountPixels(true);
        for (const float step : {0.5f, 0.55f, 0.6f}) {
            *alpha = step;
            renderer.DrawToWindow(Field(scenery, step * 10), kWidth, kHeight);
        }
    }

    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    std::shared_ptr<float> alpha = std::make_shared<float>(0.5f);
    Texture scenery = Scenery(test::KeptLayers(kWidth, kHeight), alpha);
};

// Once the scenery is painted in memory, a frame over it paints there what reads only pictures that memory holds, up to
// the first shape that reads another wherever that lies, and shows what the rasteriser paints within a level or two.
TEST(PaintedFirst, PaintTheShapesOverAPictureHeldInMemoryAsTheRasteriserDoes) {
    SceneryHeld held;
    Renderer& renderer = held.renderer;
    const Texture& scenery = held.scenery;
    double composed = 0;
    for (const float shift : {1.0f, 2.3f, 4.6f}) {
        const DrawList field = Field(scenery, shift);
        renderer.DrawToWindow(field, kWidth, kHeight);
        composed += renderer.LastPainted().composed;
        const Bitmap expected = renderer.DrawToBitmap(field, kWidth, kHeight);
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 2) << shift;
    }
    // The glow and the tinted figure at least, each frame.
    EXPECT_GT(composed, 3 * 140 * 80);
}

// A quad of no size that asks for a picture painted ahead in bands, as a held layer cache adds one for each layer of a
// pan that is readied, paints nothing: the shapes after it are painted in memory all the same, as they are without it.
TEST(PaintedFirst, AQuadOfNoSizeThatAsksForAPicturePaintedAheadHoldsNothingBackFromMemory) {
    SceneryHeld held;
    Renderer& renderer = held.renderer;
    const Texture& scenery = held.scenery;
    const Texture ahead = Texture::Target(
        kWidth, kHeight,
        [](DrawList& list) { list.AddQuad({}, MakeQuad({}, {0, 0, kWidth, kHeight}, {}, {0.3f, 0.5f, 0.7f, 1})); },
        {.name = "layer cache", .smooth = false, .keptInMemory = true, .paintedAheadInBands = true});
    for (const float shift : {1.0f, 2.3f}) {
        renderer.DrawToWindow(Field(scenery, shift), kWidth, kHeight);
        const double without = renderer.LastPainted().composed;
        const DrawList list = Field(scenery, shift, &ahead);
        renderer.DrawToWindow(list, kWidth, kHeight);
        EXPECT_EQ(renderer.LastPainted().composed, without) << shift;
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(list, kWidth, kHeight)), 2)
            << shift;
    }
}

// A glyphs' page of one glyph, a soft round ink of steep edges.
Texture GlyphsPage() {
    constexpr int kAcross = 64, kUp = 32;
    FieldSource source;
    for (int y = 0; y < kUp; ++y) {
        for (int x = 0; x < kAcross; ++x) {
            const float distance = std::hypot(static_cast<float>(x) - 30.3f, static_cast<float>(y) - 15.7f);
            source.bytes.push_back(static_cast<std::uint8_t>(std::clamp(255.0f - distance * 9.3f, 0.0f, 255.0f)));
        }
    }
    source.rows = kUp;
    return Texture(std::make_shared<TextureState>(TextureState{kAcross, kUp, {.name = "glyphs"}, std::move(source)}));
}

// Over the scenery, shapes whose pictures memory holds apart from their textures, one case each: they are painted in
// memory up to the picture read nearest over them, as the rasteriser paints them within a few levels, and in all but
// a few pixels within two.
TEST(PaintedFirst, PaintWhatMemoryHoldsOfPicturesHeldApart) {
    const auto shades = [](int x, int y) { return Color{x / 128.0f, y % 5 / 4.0f, (x * y) % 7 / 6.0f, 0.8f}; };
    const std::filesystem::path file = test::SavedPicture(128, 64, shades, "painted-first-part");
    struct Case {
        const char* name;
        std::function<void(DrawList&, float)> add;
        double pixels;  // painted in memory each frame at least
        int levels;     // apart at most
        int beyondTwo;  // pixels more than two levels apart, at most
    };
    const Texture wide = Texture::FromFile(file, 128, 64);
    const Texture page = GlyphsPage();
    const Texture shaded = Texture::Generate(128, 64, shades);
    const Texture kept = Texture::Target(
        200, 120,
        [&](DrawList& list) {
            list.AddQuad(shaded, MakeQuad({}, {0, 0, 200, 120}, test::kWholeTexture, {1, 1, 1, 0.8f}));
            list.AddGlyph(page, MakeQuad({}, {20, 20, 128, 64}, test::kWholeTexture, {0.2f, 0.1f, 0.3f, 1}), 0.47f, 17);
        },
        {.smooth = false, .keptInMemory = true});
    const Case cases[] = {
        // A file's picture reaching past the window's right edge, of which its texture holds only the part shown.
        {"part",
         [&](DrawList& list, float shift) {
             list.AddQuad(wide, MakeQuad(Transform2D::From({150 + shift, 60}, 0, {2.5f, 2.5f}), {0, 0, 128, 64},
                                         test::kWholeTexture, {1, 0.9f, 0.8f, 1}));
         },
         150 * 160, 2, 0},
        // A label's glyph, drawn larger than its field.
        {"glyph",
         [&](DrawList& list, float shift) {
             list.AddGlyph(page,
                           MakeQuad(Transform2D::From({170 + shift, 120}, 0, {3.5f, 3.5f}), {-32, -16, 64, 32},
                                    test::kWholeTexture, {0.9f, 0.8f, 0.7f, 0.9f}),
                           0.47f, 17);
         },
         150 * 80, 10, 250},
        // A kept picture read nearest, as a cache's, shown at its own size on whole pixels, read back once painted.
        {"kept",
         [&](DrawList& list, float shift) {
             list.AddQuad(kept, MakeQuad({}, {40 + shift, 100, 200, 120}, test::kWholeTexture, kWhite));
         },
         200 * 120, 0, 0},
    };
    static const Texture blocky = Texture::Generate(
        5, 5, [](int x, int y) { return Color{0.2f, (x + y) % 2 ? 0.9f : 0.1f, 0.6f, 0.7f}; }, {.smooth = false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window window{{.offscreen = true}};
        Renderer& renderer = window.GetRenderer();
        renderer.CountPixels(true);
        auto alpha = std::make_shared<float>(0.5f);
        const Texture scenery = Scenery(test::KeptLayers(kWidth, kHeight), alpha);
        const auto frame = [&](float shift) {
            DrawList list;
            list.AddQuad(scenery, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
            c.add(list, shift);
            list.AddQuad(
                blocky, MakeQuad(Transform2D::From({60 + shift, 60}), {-30, -30, 60, 60}, test::kWholeTexture, kWhite));
            return list;
        };
        for (const float step : {0.5f, 0.55f, 0.6f, 0.65f, 0.7f, 0.75f}) {
            *alpha = step;
            renderer.DrawToWindow(frame(step * 10), kWidth, kHeight);
        }
        for (const float shift : {8.0f, 9.0f, 11.0f}) {
            const DrawList list = frame(shift);
            renderer.DrawToWindow(list, kWidth, kHeight);
            EXPECT_GE(renderer.LastPainted().composed, c.pixels) << shift;
            const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
            EXPECT_LE(test::DifferentPixels(renderer.WindowPicture(), expected, 2), c.beyondTwo) << shift;
            EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), c.levels) << shift;
        }
    }
    EXPECT_TRUE(wide.State()->gpu && wide.State()->gpu->part);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qv
