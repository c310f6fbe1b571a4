#include "engine/render/rectangles.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace qv {
namespace {

using Scissor = DrawList::Scissor;

std::set<std::pair<int, int>> PixelsOf(std::span<const Scissor> rectangles) {
    std::set<std::pair<int, int>> pixels;
    for (const Scissor& r : rectangles) {
        for (int x = r.left; x < r.right; ++x) {
            for (int y = r.bottom; y < r.top; ++y) pixels.insert({x, y});
        }
    }
    return pixels;
}

// A copy costs a call for each rectangle: those that make one rectangle together are joined, and nothing else, so that
// the very same pixels are copied.
TEST(Rectangles, UnbrokenJoinsOnlyWhatMakesOneRectangle) {
    struct Case {
        const char* what;
        std::vector<Scissor> rectangles;
        std::size_t joined;
    };
    const Case cases[] = {
        {"a figure's rows of cells, out of order", {{0, 32, 16, 48}, {0, 0, 16, 16}, {0, 16, 16, 32}}, 1},
        {"side by side", {{20, 0, 30, 8}, {0, 0, 10, 8}, {10, 0, 20, 8}}, 1},
        {"a column, then the row it makes with another", {{0, 0, 8, 4}, {0, 4, 8, 8}, {8, 0, 12, 8}}, 1},
        {"rows of other widths", {{0, 0, 16, 16}, {0, 16, 20, 32}}, 2},
        {"a gap between", {{0, 0, 8, 8}, {0, 9, 8, 16}}, 2},
        {"meeting at a corner", {{0, 0, 8, 8}, {8, 8, 16, 16}}, 2},
        {"none", {}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Scissor> joined = Unbroken(c.rectangles);
        EXPECT_EQ(joined.size(), c.joined) << c.what;
        EXPECT_EQ(PixelsOf(joined), PixelsOf(c.rectangles)) << c.what;
        long long area = 0;
        for (const Scissor& r : joined) area += Area(r);
        EXPECT_EQ(static_cast<long long>(PixelsOf(joined).size()), area) << c.what << ": overlapping";
    }
}

// Below zero a pixel's number is not the position cut short, and far off it is held.
TEST(Rectangles, ThePixelBelowAPosition) {
    const std::pair<float, int> cases[] = {{0.3f, 0},       {2.999f, 2},         {3.0f, 3},      {-0.0f, 0},
                                           {-0.0001f, -1},  {-1.0f, -1},         {-1.5f, -2},    {1048575.5f, 1048575},
                                           {1e9f, 1 << 20}, {-1e9f, -(1 << 20)}, {-2.5e-38f, -1}};
    for (const auto& [position, pixel] : cases) EXPECT_EQ(PixelBelow(position), pixel) << position;
}

}  // namespace
}  // namespace qv
