#include "engine/render/soft_rings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/math.h"

namespace qv {
namespace {

// A picture of 200 by 100 pixels, stretched as a screen stretches the vignette's.
Quad Picture(Color color = {0, 0, 0, 1}) { return MakeQuad({}, {0, 0, 200, 100}, {0, 0, 1, 1}, color); }

double Area(const DrawList& list) {
    double area = 0;
    for (std::size_t i = 0; i + 2 < list.Indices().size(); i += 3) {
        const auto& a = list.Vertices()[list.Indices()[i]];
        const auto& b = list.Vertices()[list.Indices()[i + 1]];
        const auto& c = list.Vertices()[list.Indices()[i + 2]];
        area += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area;
}

// Cut to the picture, the rings cover it once and whole where the shape paints, and not its clear middle: a ring
// that reached past the edge twice, or a gap, would show in the area.
TEST(SoftRings, TheRingsCoverThePictureOnceBeyondTheClearMiddle) {
    const FalloffStop stops[] = {{0.5f, 0}, {0.8f, 0.5f}, {1.1f, 1}};
    const SoftRings shape{.stops = stops, .middle = {0.52f, 0.49f}, .radius = 0.72f};
    DrawList list;
    AddSoftRings(list, Picture(), shape, Blend::Normal);
    // The hole's sides touch its circle.
    const int corners = RingCorners(stops, 0, 1, 0.5f);
    const double hole = corners * std::tan(kPi / corners) * std::pow(0.5 * 0.72, 2) * 200 * 100;
    EXPECT_NEAR(Area(list), 200 * 100 - hole, 1);
    for (const DrawList::PackedVertex& v : list.Vertices()) {
        EXPECT_GE(v.x, 0);
        EXPECT_LE(v.x, 200);
        EXPECT_GE(v.y, 0);
        EXPECT_LE(v.y, 100);
    }
}

// A shape within its picture paints nothing past its last ring, and its middle at full strength.
TEST(SoftRings, AGlowPaintsWithinItsCircleFromItsMiddleOut) {
    const FalloffStop stops[] = {{0, 1}, {0.3f, 0.62f}, {1, 0}};
    DrawList list;
    AddSoftRings(list, Picture(), {.stops = stops}, Blend::Normal);
    const int corners = RingCorners(stops, 2, 1);
    EXPECT_NEAR(Area(list), corners / 2.0 * std::sin(kTau / corners) * 0.25 * 200 * 100, 1);
    int strongest = 0;
    for (const DrawList::PackedVertex& v : list.Vertices()) strongest = std::max<int>(strongest, v.color[3]);
    EXPECT_EQ(strongest, 255);
}

// Within half a texel of the picture's edge a clamped read gives the edge texel, so the shape is as strong as there.
TEST(SoftRings, AtThePicturesEdgeTheShapeIsAsStrongAsAtItsEdgeTexels) {
    const FalloffStop stops[] = {{0, 0}, {1, 1}};
    const SoftRings shape{.stops = stops, .radius = 0.5f, .texels = 10};
    EXPECT_FLOAT_EQ(StrengthAt(shape, {0.5f, 0}), StrengthAt(shape, {0.5f, 0.05f}));
    EXPECT_FLOAT_EQ(StrengthAt(shape, {0.5f, 0.05f}), 0.9f);
    EXPECT_LT(StrengthAt(shape, {0.5f, 0.1f}), 0.9f);
    EXPECT_FLOAT_EQ(StrengthAt({.stops = stops, .radius = 0.5f}, {0.5f, 0}), 1);
}

TEST(SoftRings, AStrongerOrSteeperRingTakesMoreCorners) {
    const FalloffStop gentle[] = {{0, 0.2f}, {1, 0}};
    const FalloffStop steep[] = {{0, 1}, {0.5f, 0}};
    EXPECT_LT(RingCorners(gentle, 1, 0.5f), RingCorners(gentle, 1, 1));
    EXPECT_LT(RingCorners(gentle, 1, 1), RingCorners(steep, 1, 1));
    EXPECT_LT(RingCorners(steep, 1, 1, 2), RingCorners(steep, 1, 1, 1));
    EXPECT_EQ(RingCorners(steep, 1, 1) % 4, 0);
    // As the vignette darkens towards its edge, its inner rings need fewer corners than its outer ones.
    const FalloffStop deepening[] = {{0.5f, 0}, {0.75f, 0.25f}, {1, 1}};
    EXPECT_LT(RingCorners(deepening, 0, 1), RingCorners(deepening, 2, 1));
}

// Rings of different corners are joined by a band that covers the space between them once: the area is that of the
// outer outline less the inner one.
TEST(SoftRings, ABandJoinsRingsOfDifferentCorners) {
    const FalloffStop stops[] = {{0.2f, 0}, {0.4f, 0.05f}, {0.5f, 1}};
    ASSERT_NE(RingCorners(stops, 1, 1), RingCorners(stops, 2, 1));
    DrawList list;
    AddSoftRings(list, Picture(), {.stops = stops, .ownCorners = true}, Blend::Normal);
    const int outer = RingCorners(stops, 2, 1);
    const int hole = RingCorners(stops, 0, 1, 0.5f);
    const double within = outer / 2.0 * std::sin(kTau / outer) * std::pow(0.5 * 0.5, 2);
    const double round = hole * std::tan(kPi / hole) * std::pow(0.5 * 0.2, 2);
    EXPECT_NEAR(Area(list), (within - round) * 200 * 100, 1);
}

}  // namespace
}  // namespace qv
