#include "engine/render/plain_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "base/math.h"
#include "engine/async/worker_pool.h"
#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "support/pictures.h"
#include "support/rows_in_reach.h"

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

DrawList Scenery(const Texture& layers, float alpha) {
    DrawList list;
    list.AddQuad(layers, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    AddBeam(list, alpha, {1, 0.92f, 0.55f, 1}, -0.31f, {150, 120});
    AddBeam(list, alpha * 0.8f, {0.85f, 0.92f, 1, 1}, -0.2f, {210, 100});
    return list;
}

// The scenery over `layers` shown, then at each strength of its shafts, `step` told of each first: painted in memory
// once the layers are read back, it shows what the rasteriser paints, within a level in a few of its pixels.
void ExpectSceneryAsTheRasteriserPaintsIt(const Texture& layers, std::span<const float> strengths,
                                          const std::function<void(std::size_t)>& step = {}) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    renderer.CountPixels(true);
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
    for (std::size_t i = 0; i < strengths.size(); ++i) {
        *alpha = strengths[i];
        if (step) step(i);
        const Bitmap shown = show();
        EXPECT_GT(renderer.LastPainted().composed, 20000) << i;
        const Bitmap expected = renderer.DrawToBitmap(Scenery(layers, strengths[i]), kWidth, kHeight);
        EXPECT_LE(test::LargestDifference(shown, expected), 1) << i;
        EXPECT_LT(test::DifferentPixels(shown, expected), kWidth * kHeight / 100) << i;
    }
}

// A target painted from a kept picture and plain triangles over it is painted in memory once that picture is read
// back.
TEST(PlainTriangles, PaintTheSceneryAsTheRasteriserDoes) {
    ExpectSceneryAsTheRasteriserPaintsIt(test::KeptLayers(kWidth, kHeight), std::array{0.53f, 0.61f, 0.2f});
}

// The layers under it gaining bands over what they showed, as a pan's once it ends, are read again only where the bands
// lie, and the rest of the scenery is painted from what was read before: both show as the rasteriser paints them.
TEST(PlainTriangles, PaintTheSceneryOverLayersThatGainBandsAsTheRasteriserDoes) {
    const Texture ground = test::KeptLayers(kWidth, kHeight);
    const Texture band = Texture::Generate(
        kWidth, 64, [](int x, int y) { return Color{0.1f, (x % 50) / 49.0f, 0.3f + (y % 8) / 16.0f, 1}; },
        {.smooth = false});
    auto banded = std::make_shared<bool>(false);
    const Texture layers =
        Texture::Target(kWidth, kHeight,
                        [ground, band, banded](DrawList& list) {
                            list.AddQuad(ground, MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
                            if (!*banded) return;
                            for (const float bottom : {0.0f, kHeight - 50.0f})
                                list.AddQuad(band, MakeQuad({}, {0, bottom, kWidth, 50}, test::kWholeTexture, kWhite));
                        },
                        {.smooth = false, .keptInMemory = true});
    ExpectSceneryAsTheRasteriserPaintsIt(layers, std::array{0.53f, 0.6f},
                                         [&](std::size_t step) { *banded = step > 0; });
}

// Each triangle in a colour of its own, so that every pixel tells which one painted it, opaque and then translucent
// over opaque black: painted in memory, the very pixels that the rasteriser gives each in a target, whatever the
// triangles' shapes and wherever they lie, a pixel whose centre lies on a side to one triangle alone.
TEST(PlainTriangles, PaintEachPixelThatTheRasteriserGivesThem) {
    constexpr int kOddWidth = 203, kOddHeight = 131;
    using Triangle = std::array<Vec2, 3>;
    const std::vector<std::vector<Triangle>> cases = {
        // Nearly flat sides, one of them along the whole picture.
        {{{{0.3f, 10.2f}, {202.7f, 11.1f}, {3.1f, 10.9f}}}, {{{5, 40}, {190, 41.003f}, {6, 40.004f}}}},
        // A quad and a fan whose corners lie on pixel centres, their sides through centres.
        {{{{10.5f, 10.5f}, {40.5f, 10.5f}, {40.5f, 30.5f}}},
         {{{10.5f, 10.5f}, {40.5f, 30.5f}, {10.5f, 30.5f}}},
         {{{80.5f, 60.5f}, {100.5f, 60.5f}, {90.5f, 80.5f}}},
         {{{80.5f, 60.5f}, {90.5f, 80.5f}, {70.5f, 75.5f}}},
         {{{80.5f, 60.5f}, {70.5f, 75.5f}, {75.5f, 45.5f}}},
         {{{80.5f, 60.5f}, {75.5f, 45.5f}, {100.5f, 60.5f}}}},
        // Wider than a group; a pixel wide; ending one short of a group and one past it, a side through centres.
        {{{{4, 50}, {150.4f, 52}, {70, 120}}},
         {{{160.2f, 5}, {161.1f, 5}, {160.7f, 125}}},
         {{{3, 2}, {10, 2}, {10, 9}}},
         {{{20, 2}, {35, 2}, {35, 9}}},
         {{{40, 2}, {49, 2}, {49, 9}}}},
        // Over the right and upper edges, below and left of the picture, and far beyond it.
        {{{{190.2f, 100}, {260, 90}, {230, 150}}},
         {{{-30, -20}, {40, -5}, {-10, 30}}},
         {{{-4000, 60}, {5000, 61.5f}, {100, 9000}}}},
    };
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const DrawList::Scissor whole{0, 0, kOddWidth, kOddHeight};
    for (std::size_t c = 0; c < cases.size() * 2; ++c) {
        DrawList list;
        const std::vector<Triangle>& shapes = cases[c / 2];
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            const auto shade = static_cast<float>(i + 1) / 8;
            const Color colour{shade, 1 - shade, 0.5f + shade / 3, c % 2 ? 0.55f : 1};
            const Triangle& at = shapes[i];
            const std::vector<Vertex> corners = {{at[0], {}, colour}, {at[1], {}, colour}, {at[2], {}, colour}};
            list.AddTriangles({}, corners, std::vector<std::uint16_t>{0, 1, 2});
        }
        const std::optional<std::vector<PlainTriangle>> triangles = PlainTriangles(list, 0, whole);
        ASSERT_TRUE(triangles) << c;
        // Over opaque black, as a target is painted.
        ComposedFrame frame{kOddWidth, kOddHeight, std::vector<std::uint8_t>(kOddWidth * kOddHeight * 4)};
        for (std::size_t i = 3; i < frame.bytes.size(); i += 4) frame.bytes[i] = 255;
        PaintPlainTriangles(*triangles, frame, whole);

        const Texture target =
            Texture::Target(kOddWidth, kOddHeight, [list](DrawList& into) { into = list; }, {.smooth = false});
        DrawList shown;
        shown.AddQuad(target, MakeQuad({}, {0, 0, kOddWidth, kOddHeight}, test::kWholeTexture, kWhite));
        renderer.DrawToWindow(shown, kOddWidth, kOddHeight);
        const Bitmap expected = renderer.WindowPicture();
        int apart = 0;
        for (int y = 0; y < kOddHeight; ++y) {
            for (int x = 0; x < kOddWidth; ++x) {
                const std::uint8_t* painted = frame.Row(y) + x * 4;
                const std::uint8_t* rgba = expected.bytes.data() + (y * kOddWidth + x) * 4;
                apart +=
                    painted[0] != rgba[2] || painted[1] != rgba[1] || painted[2] != rgba[0] || painted[3] != rgba[3];
            }
        }
        EXPECT_EQ(apart, 0) << c;
    }
}

// A triangle over the whole of a narrow picture, its rows as long as the picture is wide or cut short by the reach
// asked for, each ending at the picture's last column or within a group of four: every pixel within the reach shows
// its colour over what lay there, and none beyond it, nor a byte past the picture's end, changes.
TEST(PlainTriangles, PaintRowsOfAnyLengthWithinTheirReachAlone) {
    const test::RowsInReach cases[] = {{1, {0, 0, 1, 3}},   {2, {0, 0, 2, 3}}, {3, {0, 0, 3, 3}}, {5, {0, 0, 5, 3}},
                                       {9, {0, 0, 9, 3}},   {9, {8, 0, 9, 3}}, {9, {3, 1, 8, 2}}, {9, {4, 0, 6, 3}},
                                       {10, {1, 0, 10, 3}}, {13, {2, 0, 7, 3}}};
    // Translucent, blended over what lay there, and opaque, which covers it.
    for (const Color colour : {Color{0.8f, 0.3f, 0.1f, 0.6f}, Color{0.8f, 0.3f, 0.1f, 1}}) {
        for (const test::RowsInReach& c : cases) {
            DrawList list;
            const std::vector<Vertex> corners = {
                {{-40, -40}, {}, colour}, {{60, -40}, {}, colour}, {{-40, 60}, {}, colour}};
            list.AddTriangles({}, corners, std::vector<std::uint16_t>{0, 1, 2});
            const std::optional<std::vector<PlainTriangle>> triangles =
                PlainTriangles(list, 0, {0, 0, c.width, test::kRowsInReach});
            ASSERT_TRUE(triangles) << c.width;
            ComposedFrame frame = test::GuardedFrame(c.width);
            PaintPlainTriangles(*triangles, frame, c.within);
            EXPECT_EQ(test::ChannelsAmiss(frame, c.within, list.Vertices()[0].color), 0)
                << c.width << " from " << c.within.left << " to " << c.within.right << " alpha " << colour.a;
            EXPECT_TRUE(test::GuardKept(frame)) << c.width << " alpha " << colour.a;
        }
    }
}

// Levels that run past 0 and 255 within a row, as floating point may take a thin triangle's, are held there, pixel by
// pixel in the row's whole groups and its last.
TEST(PlainTriangles, HoldLevelsPastTheirRangeTo0And255) {
    constexpr int kRowWidth = 13;
    DrawList list;
    const std::vector<Vertex> corners = {{{-40, -40}, {}, kWhite}, {{60, -40}, {}, kWhite}, {{-40, 60}, {}, kWhite}};
    list.AddTriangles({}, corners, std::vector<std::uint16_t>{0, 1, 2});
    std::optional<std::vector<PlainTriangle>> triangles = PlainTriangles(list, 0, {0, 0, kRowWidth, 1});
    ASSERT_TRUE(triangles);
    // Blue falls from 280 by 40 a pixel, green rises from -80, red stays at 10, and alpha at 255 covers what lay there.
    PlainTriangle& t = triangles->front();
    t.firstX = t.firstY = 0;
    t.level = {300, -100, 10, 255};
    t.across = {-40, 40, 0, 0};
    t.up = {0, 0, 0, 0};
    ComposedFrame frame = test::GuardedFrame(kRowWidth);
    PaintPlainTriangles(*triangles, frame, {0, 0, kRowWidth, 1});
    for (int x = 0; x < kRowWidth; ++x) {
        const std::uint8_t* pixel = frame.Row(0) + x * 4;
        EXPECT_EQ(pixel[0], std::clamp(280 - 40 * x, 0, 255)) << x;
        EXPECT_EQ(pixel[1], std::clamp(-80 + 40 * x, 0, 255)) << x;
        EXPECT_EQ(pixel[2], 10) << x;
        EXPECT_EQ(pixel[3], 255) << x;
    }
    EXPECT_TRUE(test::GuardKept(frame));
}

// Laid over a kept picture on the workers' threads, every region shows that picture and the triangles over it, each
// band of rows painted once, whether it is asked for on the game's thread or from workers that are all busy with such
// paintings themselves; and each band's parts are handed on, on the asking thread, once painted, so that what is
// copied from them as they come holds the whole painting.
TEST(PlainTriangles, PaintOverEachRegionOnceFromAnyThread) {
    DrawList list;
    AddBeam(list, 0.5f, {1, 0.92f, 0.55f, 1}, -0.31f, {150, 120});
    AddBeam(list, 0.4f, {0.85f, 0.92f, 1, 1}, -0.2f, {210, 100});
    const DrawList::Scissor whole{0, 0, kWidth, kHeight};
    const std::optional<std::vector<PlainTriangle>> triangles = PlainTriangles(list, 0, whole);
    ASSERT_TRUE(triangles);
    constexpr int kUnderX = 7, kUnderY = 5;
    KeptPixels under{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4)};
    for (std::size_t i = 0; i < under.bytes.size(); ++i)
        under.bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 7 % 251);
    const std::vector<DrawList::Scissor> regions = {{10, 6, 300, 20}, {12, 20, 90, 230}, {90, 40, 310, 229}};
    const ComposedFrame blank{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4, 9)};
    ComposedFrame expected = blank;
    double pixels = 0;
    for (const DrawList::Scissor& region : regions) {
        for (int row = region.bottom; row < region.top; ++row) {
            std::memcpy(expected.Row(row) + region.left * 4, under.Row(row - kUnderY) + (region.left - kUnderX) * 4,
                        static_cast<std::size_t>(region.right - region.left) * 4);
        }
        pixels += PaintPlainTriangles(*triangles, expected, region);
    }
    ASSERT_GT(pixels, 0);
    const auto paint = [&] {
        ComposedFrame frame = blank, handed = blank;
        const std::thread::id asking = std::this_thread::get_id();
        const auto hand = [&](std::span<const DrawList::Scissor> band) {
            if (std::this_thread::get_id() != asking) return;
            for (const DrawList::Scissor& piece : band) {
                for (int row = piece.bottom; row < piece.top; ++row) {
                    std::memcpy(handed.Row(row) + piece.left * 4, frame.Row(row) + piece.left * 4,
                                static_cast<std::size_t>(piece.right - piece.left) * 4);
                }
            }
        };
        const double painted = PaintOver(under, kUnderX, kUnderY, *triangles, regions, frame, hand);
        return std::pair{painted, frame.bytes == handed.bytes ? handed.bytes : std::vector<std::uint8_t>{}};
    };
    EXPECT_EQ(paint(), std::pair(pixels, expected.bytes));
    std::vector<std::future<std::pair<double, std::vector<std::uint8_t>>>> busy;
    for (int job = 0; job < 2 * static_cast<int>(std::thread::hardware_concurrency()) + 2; ++job)
        busy.push_back(WorkerPool::Shared().Run(paint));
    for (auto& painted : busy) {
        ASSERT_EQ(painted.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(painted.get(), std::pair(pixels, expected.bytes));
    }
}

// A triangle whose corners lie so far off that their 256ths of a pixel would overflow the tests of its sides is left to
// the rasteriser, with the rest of the picture.
TEST(PlainTriangles, LeaveTrianglesFarBeyondThePictureToTheRasteriser) {
    const DrawList::Scissor whole{0, 0, kWidth, kHeight};
    for (const float far : {3e7f, 2e9f}) {
        DrawList list;
        AddBeam(list, 0.5f, kWhite, 0.2f, {150, 120});
        const std::vector<Vertex> corners = {
            {{-far, 70}, {}, kWhite}, {{far, 71.5f}, {}, kWhite}, {{100, far}, {}, kWhite}};
        list.AddTriangles({}, corners, std::vector<std::uint16_t>{0, 1, 2});
        EXPECT_FALSE(PlainTriangles(list, 0, whole)) << far;
    }
}

}  // namespace
}  // namespace qv
