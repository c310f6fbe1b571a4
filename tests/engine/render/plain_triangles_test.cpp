#include "engine/render/plain_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/math.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A turned grid of cells, each two triangles sharing corners, whose strength swells across and fades along it, as a
// light shaft's soft beam; some of it beyond the picture's edges.
void AddBeam(DrawList& list, float alpha, Color colour, float turn, Vec2 centre) {
    constexpr int kLanes = 9, kRows = 12;
    std::vector<Vertex> corners;
    const float c = std::cos(turn), s = std::sin(turn);
    for (int row = 0; row < kRows; ++row) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const float across = (static_cast<float>(lane) / (kLanes - 1) - 0.5f) * (60 + 9.0f * row);
            const float along = 23.7f * static_cast<float>(row) - 140;
            const float strength = (1 - std::abs(across) / (35 + 4.5f * row)) * (1 - static_cast<float>(row) / kRows);
            corners.push_back({{centre.x + across * c - along * s, centre.y + across * s + along * c},
                               {},
                               colour.WithAlpha(alpha * std::max(strength, 0.0f))});
        }
    }
    std::vector<std::uint16_t> indices;
    for (int row = 0; row + 1 < kRows; ++row) {
        for (int lane = 0; lane + 1 < kLanes; ++lane) {
            const auto at = [](int l, int r) { return static_cast<std::uint16_t>(r * kLanes + l); };
            indices.insert(indices.end(), {at(lane, row), at(lane + 1, row), at(lane + 1, row + 1), at(lane, row),
                                           at(lane + 1, row + 1), at(lane, row + 1)});
        }
    }
    list.AddTriangles({}, corners, indices);
}

// An opaque picture of many levels, kept in memory as the battle's layers are.
Texture Layers() {
    const Texture picture = Texture::Generate(
        kWidth, kHeight,
        [](int x, int y) { return Color{x / 319.0f, 1 - y / 239.0f, ((x * 7 + y * 3) % 256) / 255.0f, 1}; },
        {.smooth = false});
    return Texture::Target(kWidth, kHeight,
                           [picture](DrawList& list) {
                               list.AddQuad(picture,
                                            MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
                           },
                           {.smooth = false, .keptInMemory = true});
}

DrawList Scenery(const Texture& layers, float alpha) {
    DrawList list;
    list.AddQuad(layers, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    AddBeam(list, alpha, {1, 0.92f, 0.55f, 1}, -0.31f, {150, 120});
    AddBeam(list, alpha * 0.8f, {0.85f, 0.92f, 1, 1}, -0.2f, {210, 100});
    return list;
}

// A target painted from a kept picture and plain triangles over it is painted in memory once that picture is read
// back, and shows what the rasteriser paints, within a level in a few of its pixels.
TEST(PlainTriangles, PaintTheSceneryAsTheRasteriserDoes) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
    const Texture layers = Layers();
    auto alpha = std::make_shared<float>(0.5f);
    const Texture scenery = Texture::Target(
        kWidth, kHeight, [layers, alpha](DrawList& list) { list = Scenery(layers, *alpha); }, {.smooth = false});
    const auto show = [&] {
        DrawList frame;
        frame.AddQuad(scenery, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
        renderer.DrawToWindow(frame, kWidth, kHeight);
        return renderer.WindowPicture();
    };
    show();
    EXPECT_EQ(renderer.LastPainted().composed, 0);
    for (const float step : {0.53f, 0.61f, 0.2f}) {
        *alpha = step;
        const Bitmap shown = show();
        EXPECT_GT(renderer.LastPainted().composed, 20000) << step;
        const Bitmap expected = renderer.DrawToBitmap(Scenery(layers, step), kWidth, kHeight);
        EXPECT_LE(test::LargestDifference(shown, expected), 1) << step;
        EXPECT_LT(test::DifferentPixels(shown, expected), kWidth * kHeight / 100) << step;
    }
}

}  // namespace
}  // namespace qv
