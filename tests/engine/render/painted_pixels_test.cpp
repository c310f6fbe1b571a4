/*
 * Checks the pixel areas that MovingPixels and AreaOf work out from a draw list's geometry, with
 * no window or renderer, against sums small enough to do by hand.
 */
#include "engine/render/painted_pixels.h"

#include <gtest/gtest.h>

#include "engine/render/sprite.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

// Two squares of 10 by 10, the second clipped to its left half, and a mask, which paints nothing.
DrawList TwoSquares() {
    DrawList list;
    list.AddSprite({}, {}, {0, 0, 10, 10}, kWhite);
    list.PushClip({20, 0, 5, 10});
    list.AddSprite({}, {}, {20, 0, 10, 10}, kWhite);
    list.PopClip();
    list.BeginMask();
    // The mask's 300 pixels lie over both squares, so counting them would turn the first case's
    // 150 into 450.
    list.AddSprite({}, {}, {0, 0, 30, 10}, kWhite);
    list.EndMask();
    list.PopMask();
    return list;
}

TEST(PaintedPixels, WhatATriangleCoversIsCountedWithinTheRegionsAndItsClipAlone) {
    const DrawList list = TwoSquares();
    struct Case {
        std::vector<Scissor> regions;
        double area;
    };
    // Regions are given by their edges, unlike the clip's position and size: from 8 to 23 across,
    // one row high, takes 2 pixels of the first square and 3 of the second.
    for (const auto& [regions, area] : std::vector<Case>{{{{0, 0, 100, 100}}, 150},
                                                         {{{5, 0, 15, 10}}, 50},
                                                         {{{0, 0, 2, 2}, {8, 8, 23, 9}}, 4 + 2 + 3},
                                                         {{{40, 0, 50, 10}}, 0}}) {
        EXPECT_DOUBLE_EQ(MovingPixels(list, regions, {}).moving, area) << area;
    }
    const std::vector<Scissor> whole = {{0, 0, 100, 100}, {200, 0, 210, 5}};
    EXPECT_DOUBLE_EQ(AreaOf(whole), 10000 + 50);
}

TEST(PaintedPixels, TrianglesMarkedStillCountApart) {
    const DrawList list = TwoSquares();
    // One flag a triangle, two triangles a square: the first square is still, the clipped one
    // moves.
    const std::vector<std::uint8_t> still = {1, 1, 0, 0};
    const PaintedPixels painted = MovingPixels(list, std::vector<Scissor>{{0, 0, 100, 100}}, still);
    EXPECT_DOUBLE_EQ(painted.still, 100);
    EXPECT_DOUBLE_EQ(painted.moving, 50);
}

}  // namespace
}  // namespace qv
