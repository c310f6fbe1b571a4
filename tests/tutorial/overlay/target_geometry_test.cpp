/*
 * Checks the search for the smallest move that brings a dialog clear of a list of rectangles while
 * keeping it on the screen. A table gives the rectangles and the move expected, or none where no
 * place is free, and the move found is then tried against those rectangles again.
 */
#include "tutorial/overlay/target_geometry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using TargetGeometry::NearestMoveClearOfAll;

// A 400 × 100 box on a 1000 × 600 screen, keeping 18 pixels from what it must leave in view.
TEST(TargetGeometry, TheDialogTakesTheNearestPlaceClearOfEverything) {
    const Rect screen{0, 0, 1000, 600};
    const Rect dialog{300, 250, 400, 100};
    struct Case {
        const char* what;
        std::vector<Rect> keepClear;
        std::optional<Vec2> move;
    };
    const Case cases[] = {
        {"already clear", {{0, 0, 100, 100}}, Vec2()},
        {"a target over its top edge sends it down", {{450, 300, 100, 100}}, Vec2(0, -68)},
        {"a column through it sends it the shorter way sideways",
         {{420, 0, 100, 300}, {420, 300, 100, 300}},
         Vec2(238, 0)},
        {"a gap just its height between two bands is found", {{0, 0, 1000, 200}, {0, 336, 1000, 264}}, Vec2(0, -32)},
        {"nowhere is clear", {{0, 0, 1000, 300}, {0, 300, 1000, 300}}, std::nullopt},
    };
    for (const Case& row : cases) {
        const std::optional<Vec2> move = NearestMoveClearOfAll(dialog, row.keepClear, screen);
        ASSERT_EQ(move.has_value(), row.move.has_value()) << row.what;
        if (!move) continue;
        EXPECT_NEAR(move->x, row.move->x, 0.01f) << row.what;
        EXPECT_NEAR(move->y, row.move->y, 0.01f) << row.what;
        // Expanding by 17 rather than 18 leaves a pixel of slack for rounding.
        for (const Rect& rect : row.keepClear)
            EXPECT_FALSE(Rect::FromMinMax(dialog.Min() + *move, dialog.Max() + *move).Overlaps(rect.Expanded(17)))
                << row.what;
    }
}

}  // namespace
}  // namespace qv
