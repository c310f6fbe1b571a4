#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/render/sprite.h"

namespace qv {
namespace {

void Fill(DrawList& list, Rect rect, Color color) { list.AddSprite({}, {}, rect, color); }

// Three squares apart, then a mesh of two triangles whose corners are listed out of order.
void Scene(DrawList& list, bool first, bool second, bool third, bool mesh) {
    if (first) Fill(list, {0, 0, 10, 10}, {1, 0, 0, 1});
    if (second) Fill(list, {20, 0, 10, 10}, {0, 1, 0, 0.5f});
    if (third) Fill(list, {40, 0, 10, 10}, {0, 0, 1, 1});
    if (mesh) {
        const std::vector<Vertex> corners = {{{60, 0}}, {{70, 0}}, {{70, 10}}, {{60, 10}}};
        const std::vector<std::uint16_t> indices = {3, 2, 0, 2, 1, 0};
        list.AddTriangles({}, corners, indices);
    }
}

// Each triangle's corners, in order.
std::vector<std::array<float, 4>> Corners(const DrawList& list) {
    std::vector<std::array<float, 4>> corners;
    for (const std::uint32_t index : list.Indices()) {
        const DrawList::PackedVertex& corner = list.Vertices()[index];
        corners.push_back({corner.x, corner.y, corner.u, static_cast<float>(corner.color[3])});
    }
    return corners;
}

// A part of a list holds the corners of its own triangles alone, shared as they were, so that it paints and weighs
// as the list of those triangles built apart: a mesh's corners may come in the order its triangles first use them.
TEST(DrawList, APartOfAListHoldsOnlyItsOwnTrianglesAndTheirCorners) {
    DrawList whole;
    Scene(whole, true, true, true, true);
    struct Case {
        std::vector<std::uint8_t> keep;
        bool first, second, third, mesh;
    };
    const Case cases[] = {
        {{0, 0, 1, 1, 0, 0, 0, 0}, false, true, false, false},
        {{1, 1, 0, 0, 1, 1, 0, 0}, true, false, true, false},
        {{0, 0, 0, 0, 0, 0, 1, 1}, false, false, false, true},
        {{1, 1, 1, 1, 1, 1, 1, 1}, true, true, true, true},
    };
    for (const Case& c : cases) {
        DrawList part;
        part.AssignTriangles(whole, c.keep);
        DrawList apart;
        Scene(apart, c.first, c.second, c.third, c.mesh);
        EXPECT_EQ(Corners(part), Corners(apart));
        EXPECT_EQ(part.Vertices().size(), apart.Vertices().size());
    }
}

TEST(DrawList, APartKeepsTheOrderOfItsTrianglesAndMayBeTakenAgainFromAnotherList) {
    DrawList whole;
    Scene(whole, true, true, true, false);
    DrawList part;
    part.AssignTriangles(whole, std::vector<std::uint8_t>{1, 0, 0, 0, 0, 1});
    ASSERT_EQ(part.Indices().size(), 6u);
    ASSERT_EQ(part.Vertices().size(), 6u);
    EXPECT_EQ(part.Vertices()[part.Indices()[0]].x, 0);
    EXPECT_EQ(part.Vertices()[part.Indices()[3]].x, 50);  // the third square's top right

    DrawList smaller;
    Scene(smaller, false, false, true, false);
    part.AssignTriangles(smaller, std::vector<std::uint8_t>{1, 1});
    EXPECT_TRUE(part.PaintsSameAs(smaller));
}

}  // namespace
}  // namespace qv
