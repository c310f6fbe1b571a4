#include "engine/render/region_batches.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv
