#include "engine/render/region_batches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "support/pictures.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
constexpr int kSide = 32;

// A translucent quad far larger than the target, whose diagonal runs through the centre of pixel `centre` with a
// slope of `rise` in 256 pixels, its ends on the rasteriser's grid of 1/256 pixel and `reach` pixels away on either
// side. A diagonal that passes between two points of the grid where it crosses a pixel's edge is where the two
// triangles, cut apart at that edge, could take different points of the grid.
DrawList Slanted(int centre, float rise, float reach) {
    const Vec2 middle{static_cast<float>(centre) + 0.5f, static_cast<float>(centre) + 0.5f};
    const Vec2 along{reach, reach * rise / 256};
    const Vec2 across{-reach, reach};
    const Color color{0.9f, 0.6f, 0.3f, 0.5f};
    Quad quad;
    quad[0].position = middle - along;
    quad[1].position = middle - along + across;
    quad[2].position = middle + along;
    quad[3].position = middle + along - across;
    for (Vertex& corner : quad) corner.color = color;
    DrawList list;
    list.AddQuad({}, quad);
    return list;
}

// Regions that split the target at `split` both ways, so that every triangle is cut at edges crossing its diagonal.
std::vector<Scissor> Quarters(int split) {
    return {{0, 0, split, split}, {split, 0, kSide, split}, {0, split, split, kSide}, {split, split, kSide, kSide}};
}

// Each pixel on the diagonal is painted once, as when the quad is painted whole: twice or not at all, a pixel of the
// translucent quad would differ by a quarter or half of its levels.
TEST(RegionBatches, BothTrianglesOfAQuadAreCutAtTheSamePointsOfTheirDiagonal) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    int wrong = 0;
    for (const float reach : {1537.0f, 2999.0f, 4111.0f}) {
        for (const float rise : {255.0f, 257.0f, 253.0f, 259.0f}) {
            for (int centre = 4; centre < kSide - 4; centre += 3) {
                const DrawList list = Slanted(centre, rise, reach);
                const Bitmap whole = renderer.DrawToBitmap(list, kSide, kSide);
                renderer.DrawToWindow(list, kSide, kSide);
                renderer.DrawToWindow(list, kSide, kSide, Quarters(centre));
                const bool same = test::LargestDifference(renderer.WindowPicture(), whole) <= 2;
                wrong += same ? 0 : 1;
                EXPECT_TRUE(same) << "reach " << reach << ", rise " << rise << ", centre " << centre;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Regions of `size` pixels a side in rows and columns `gap` apart, laid alike from the top and from the bottom.
std::vector<Scissor> Scattered(int count, int size, int gap) {
    std::vector<Scissor> regions;
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) {
            const int left = gap + column * (size + gap), bottom = gap + row * (size + gap);
            regions.push_back({left, bottom, left + size, bottom + size});
        }
    }
    return regions;
}

// Translucent shapes large and small, turned and upright, some within a region, some across several.
DrawList Shapes(int side) {
    DrawList list;
    const auto quad = [&](Vec2 middle, float half, float turn, Color color) {
        Quad corners;
        const Vec2 along{half * std::cos(turn), half * std::sin(turn)}, across{-along.y, along.x};
        corners[0].position = middle - along - across;
        corners[1].position = middle - along + across;
        corners[2].position = middle + along + across;
        corners[3].position = middle + along - across;
        for (Vertex& corner : corners) corner.color = color;
        list.AddQuad({}, corners);
    };
    const auto whole = static_cast<float>(side);
    quad({whole / 2, whole / 2}, whole * 0.6f, 0.4f, {0.2f, 0.5f, 0.9f, 0.5f});
    for (int i = 0; i < 24; ++i) {
        const Vec2 middle{static_cast<float>((i * 37) % side), static_cast<float>((i * 61) % side)};
        quad(middle, 3.0f + static_cast<float>(i % 5) * 4, static_cast<float>(i % 3) * 0.3f, {0.9f, 0.4f, 0.1f, 0.6f});
    }
    return list;
}

// However many regions there are, each shows every shape that reaches it, once, and what lies outside them stays.
TEST(RegionBatches, EveryRegionShowsWhatReachesItOnce) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    // Within the most that are weighed by the cells they reach, the most and one past it, and past it; regions that
    // are cells of the grid, which starts at the first.
    constexpr int kAll = 1 << 20;
    for (const auto& [count, size, gap, taken] :
         {std::tuple{10, 14, 10, kAll}, std::tuple{12, 10, 10, kAll}, std::tuple{12, 10, 10, 128},
          std::tuple{12, 10, 10, 129}, std::tuple{3, 64, 64, kAll}}) {
        const int side = gap + count * (size + gap);
        std::vector<Scissor> regions = Scattered(count, size, gap);
        regions.resize(std::min<std::size_t>(regions.size(), taken));
        const DrawList list = Shapes(side);
        const Bitmap whole = renderer.DrawToBitmap(list, side, side);
        renderer.DrawToWindow({}, side, side);
        const Bitmap blank = renderer.WindowPicture();
        renderer.DrawToWindow(list, side, side, regions);
        Bitmap expected = blank;
        for (const Scissor& region : regions) {
            for (int y = region.bottom; y < region.top; ++y) {
                for (int x = region.left; x < region.right; ++x) expected.Set(x, y, whole.At(x, y));
            }
        }
        EXPECT_LE(test::LargestDifference(renderer.WindowPicture(), expected), 2)
            << count << " regions a side of " << size << ", " << regions.size() << " in all";
    }
}

// Where a region's first run is a later one, the triangles of the runs before it are left out of that region alone: of
// a quad of each of two runs over both halves, the left takes both, cut to it, and the right only the second.
TEST(RegionBatches, LeaveOutOfARegionTheRunsBeforeItsFirst) {
    const Texture first = Texture::Generate(1, 1, [](int, int) { return Color{1, 0, 0, 1}; });
    const Texture second = Texture::Generate(1, 1, [](int, int) { return Color{0, 0, 1, 1}; });
    DrawList list;
    list.AddQuad(first, MakeQuad({}, {0, 0, kSide * 2, kSide}, test::kWholeTexture, {1, 0, 0, 0.5f}));
    list.AddQuad(second, MakeQuad({}, {0, 0, kSide * 2, kSide}, test::kWholeTexture, {0, 0, 1, 0.5f}));
    ASSERT_EQ(list.Runs().size(), 2u);
    std::vector<std::uint32_t> runOfVertex(list.Vertices().size());
    for (std::uint32_t run = 0; run < 2; ++run) {
        for (std::uint32_t i = 0; i < list.Runs()[run].indexCount; ++i)
            runOfVertex[list.Indices()[list.Runs()[run].firstIndex + i]] = run;
    }
    const std::vector<Scissor> halves = {{0, 0, kSide, kSide}, {kSide, 0, kSide * 2, kSide}};
    const std::vector<std::uint32_t> firstRuns = {0, 1};
    Batcher batcher{2};
    batcher.Sort(list);
    RegionBatches pieces;
    pieces.Sort(list, batcher, halves, firstRuns, runOfVertex);
    // The area of each run's triangles on either half, told apart by their colour.
    double area[2][2] = {};
    for (const RegionBatches::Piece& piece : pieces.Pieces()) {
        for (std::uint32_t i = piece.firstIndex; i + 3 <= piece.firstIndex + piece.indexCount; i += 3) {
            const auto& a = pieces.Vertices()[pieces.Indices()[i]];
            const auto& b = pieces.Vertices()[pieces.Indices()[i + 1]];
            const auto& c = pieces.Vertices()[pieces.Indices()[i + 2]];
            const int run = a.color[0] > 0 ? 0 : 1;
            const int half = (a.x + b.x + c.x) / 3 < kSide ? 0 : 1;
            area[run][half] += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
        }
    }
    EXPECT_DOUBLE_EQ(area[0][0], kSide * kSide);
    EXPECT_DOUBLE_EQ(area[0][1], 0);
    EXPECT_DOUBLE_EQ(area[1][0], kSide * kSide);
    EXPECT_DOUBLE_EQ(area[1][1], kSide * kSide);
}

// Beside each rectangle, a pixel inside it and one past its edge, and pixels that lie off the grid or hold none.
TEST(PartsNear, MeetWhatAnyOfThePartsMeets) {
    unsigned seed = 7;
    const auto next = [&](int most) { return static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % most; };
    for (const int count : {0, 1, 40, 128, 129, 200}) {
        std::vector<Scissor> parts;
        for (int i = 0; i < count; ++i) {
            const int left = next(1000) - 50, bottom = next(600) - 50;
            parts.push_back({left, bottom, left + 1 + next(90), bottom + 1 + next(90)});
        }
        std::vector<Scissor> asked = {
            {-500, -500, -400, -400}, {3000, 10, 3100, 20}, {5, 5, 5, 9}, {-50, -50, 1100, 700}};
        for (const Scissor& part : parts) {
            asked.push_back({part.right - 1, part.bottom, part.right + 3, part.bottom + 1});
            asked.push_back({part.right, part.bottom, part.right + 3, part.top});
            asked.push_back({part.left - 4, part.top, part.left + 1, part.top + 2});
        }
        for (int i = 0; i < 300; ++i) {
            const int left = next(1200) - 100, bottom = next(800) - 100;
            asked.push_back({left, bottom, left + next(40), bottom + next(40)});
        }
        const PartsNear near(parts);
        for (const Scissor& pixels : asked) {
            const bool any = std::ranges::any_of(parts, [&](const Scissor& part) {
                return std::max(part.left, pixels.left) < std::min(part.right, pixels.right) &&
                       std::max(part.bottom, pixels.bottom) < std::min(part.top, pixels.top);
            });
            EXPECT_EQ(near.Meet(pixels), any) << count << " parts, pixels at " << pixels.left << ", " << pixels.bottom;
        }
    }
}

}  // namespace
}  // namespace qv
