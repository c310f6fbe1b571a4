#include "engine/render/changed_regions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/painted_pixels.h"
#include "engine/render/rectangles.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text/text_layout.h"
#include "support/pictures.h"

namespace qv {
namespace {

using Scissor = DrawList::Scissor;
using test::LargestDifference;
constexpr int kSide = 64;
constexpr Color kGreen{0, 1, 0, 1};

void Fill(DrawList& list, Rect rect, Color color) { list.AddSprite({}, {}, rect, color); }

// A backdrop, a masked and clipped panel, and whatever `extra` adds in the middle.
DrawList Scene(const std::function<void(DrawList&)>& extra) {
    DrawList list;
    Fill(list, {0, 0, kSide, kSide}, {0.2f, 0.3f, 0.4f, 1});
    list.PushClip({4, 4, 40, 40});
    list.BeginMask();
    Fill(list, {0, 0, 30, 30}, kWhite);
    list.EndMask();
    Fill(list, {0, 0, kSide, kSide}, {1, 0, 0, 0.5f});
    list.PopMask();
    list.PopClip();
    extra(list);
    Fill(list, {50, 50, 10, 10}, {0, 1, 0, 0.8f});
    return list;
}

bool Covers(const std::vector<Scissor>& regions, int x, int y) {
    return std::ranges::any_of(
        regions, [&](const Scissor& r) { return r.left <= x && x < r.right && r.bottom <= y && y < r.top; });
}

TEST(ChangedRegions, CoverWhatChangedAndLittleElse) {
    const auto square = [](float x, Color color = kWhite) {
        return [=](DrawList& list) { Fill(list, {x, 8, 6, 6}, color); };
    };
    const DrawList before = Scene(square(10));
    EXPECT_TRUE(ChangedRegions(before, Scene(square(10)), kSide, kSide).empty());

    struct Case {
        const char* what;
        DrawList after;
        std::pair<int, int> changed;
    };
    const Case cases[] = {
        {"moved", Scene(square(30)), {33, 10}},
        {"recoloured", Scene(square(10, kGreen)), {12, 10}},
        {"gone", Scene([](DrawList&) {}), {12, 10}},
        {"one more",
         Scene([&](DrawList& list) {
             square(10)(list);
             Fill(list, {40, 30, 4, 4}, kWhite);
         }),
         {41, 31}},
    };
    for (const Case& c : cases) {
        const std::vector<Scissor> regions = ChangedRegions(before, c.after, kSide, kSide);
        ASSERT_FALSE(regions.empty()) << c.what;
        EXPECT_TRUE(Covers(regions, c.changed.first, c.changed.second)) << c.what;
        EXPECT_FALSE(Covers(regions, 55, 55)) << c.what;
        EXPECT_FALSE(Covers(regions, 2, 60)) << c.what;
        EXPECT_LE(regions.size(), kMostChangedRegions) << c.what;
    }
}

// A run of translucent squares after `ahead` opaque ones, the last square of the run in `last`, all within `clip`.
DrawList Strip(int ahead, Color last, Rect clip = {0, 0, kSide, kSide}) {
    DrawList list;
    for (int i = 0; i < ahead; ++i) Fill(list, {i * 8.0f, 40, 6, 6}, kWhite);
    list.PushClip(clip);
    for (int i = 0; i < 6; ++i) Fill(list, {i * 8.0f, 10, 6, 6}, i == 5 ? last : Color{1, 1, 1, 0.5f});
    list.PopClip();
    return list;
}

// A run whose triangles are as before, though others ahead of it came or went, pairs with the old one triangle for
// triangle; a run that paints differently anywhere, or under another clip, pairs only where its triangles match.
TEST(ChangedRegions, RunsPairWithTheSameTrianglesAfterWhatChangedAheadOfThem) {
    const Color half{1, 1, 1, 0.5f};
    const Color recoloured{1, 1, 1, 0.6f};
    struct Case {
        const char* what;
        DrawList before, after;
        std::vector<std::int32_t> pairs;  // of each triangle of `after`
    };
    const auto run = [](std::int32_t first, int paired, int count) {
        std::vector<std::int32_t> pairs(count, -1);
        for (int i = 0; i < paired; ++i) pairs[i] = first + i;
        return pairs;
    };
    const auto join = [](std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"one ahead added", Strip(1, half), Strip(2, half), join({0, 1, -1, -1}, run(2, 12, 12))},
        {"one ahead taken", Strip(2, half), Strip(1, half), join({0, 1}, run(4, 12, 12))},
        {"one ahead added, the last recoloured", Strip(1, half), Strip(2, recoloured),
         join({0, 1, -1, -1}, run(2, 10, 12))},
        {"one ahead taken, the last recoloured", Strip(2, half), Strip(1, recoloured), join({0, 1}, run(4, 10, 12))},
        {"the last recoloured", Strip(1, half), Strip(1, recoloured), join({0, 1}, run(2, 10, 12))},
        {"another clip", Strip(1, half), Strip(1, half, {0, 0, 60, 60}), join({0, 1}, run(2, 0, 12))},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> pairs;
        const std::vector<Scissor> regions = ChangedRegions(c.before, c.after, kSide, kSide, &pairs);
        EXPECT_EQ(pairs, c.pairs) << c.what;
        EXPECT_EQ(Covers(regions, 43, 13), c.pairs.back() < 0) << c.what;
        EXPECT_FALSE(Covers(regions, 3, 13) && c.pairs[c.pairs.size() - 12] >= 0) << c.what;
    }
}

TEST(ChangedRegions, ManyScatteredChangesJoinIntoAFewRegionsWithinTheTarget) {
    const auto dots = [](float shift) {
        return [=](DrawList& list) {
            for (int i = 0; i < 20; ++i) Fill(list, {(i * 37) % 70 - 3 + shift, (i * 23) % 70 - 3.0f, 2, 2}, kWhite);
        };
    };
    const std::vector<Scissor> regions = ChangedRegions(Scene(dots(0)), Scene(dots(1)), kSide, kSide);
    EXPECT_LE(regions.size(), kMostChangedRegions);
    for (const Scissor& region : regions) {
        EXPECT_TRUE(region.left >= 0 && region.bottom >= 0 && region.right <= kSide && region.top <= kSide);
        for (const Scissor& other : regions) {
            const bool apart = &region == &other || region.right <= other.left || other.right <= region.left ||
                               region.top <= other.bottom || other.top <= region.bottom;
            EXPECT_TRUE(apart);
        }
    }
}

long long AreaOf(const std::vector<Scissor>& regions) {
    long long area = 0;
    for (const Scissor& r : regions) area += static_cast<long long>(r.right - r.left) * (r.top - r.bottom);
    return area;
}

bool Apart(const std::vector<Scissor>& regions) {
    for (std::size_t i = 0; i < regions.size(); ++i) {
        for (std::size_t k = i + 1; k < regions.size(); ++k) {
            const Scissor& a = regions[i];
            const Scissor& b = regions[k];
            if (a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top) return false;
        }
    }
    return true;
}

// More changes than twice the regions allowed, as a screen of drifting motes makes: joined into the few, apart, and
// still holding every pixel that changed.
TEST(ChangedRegions, ChangesFarMoreThanTheRegionsAllowedAreAllHeld) {
    constexpr int kWide = 640;
    const auto motes = [](float shift) {
        DrawList list;
        Fill(list, {0, 0, kWide, kWide}, {0.2f, 0.3f, 0.4f, 1});
        for (int i = 0; i < 150; ++i) Fill(list, {(i * 97) % 600 + 20 + shift, (i * 61) % 600 + 20.0f, 3, 3}, kWhite);
        return list;
    };
    const std::vector<Scissor> regions = ChangedRegions(motes(0), motes(1.5f), kWide, kWide);
    EXPECT_LE(regions.size(), kMostChangedRegions);
    EXPECT_TRUE(Apart(regions));
    for (int i = 0; i < 150; ++i) {
        const int x = (i * 97) % 600 + 20, y = (i * 61) % 600 + 20;
        for (const int dx : {0, 4}) EXPECT_TRUE(Covers(regions, x + dx, y + 1)) << i;
    }
    EXPECT_LT(AreaOf(regions), kWide * kWide / 2);
}

// Changes that touch at a corner, as a figure's limbs do, are not repainted as the rectangle round them all.
TEST(ChangedRegions, ChangesThatMeetAtACornerPaintLittleMoreThanThemselves) {
    const DrawList before = Scene([](DrawList&) {});
    const DrawList after = Scene([](DrawList& list) {
        Fill(list, {2, 2, 4, 58}, kWhite);
        Fill(list, {2, 56, 58, 4}, kWhite);
        Fill(list, {20, 20, 3, 3}, kWhite);
    });
    const std::vector<Scissor> regions = ChangedRegions(before, after, kSide, kSide);
    EXPECT_TRUE(Apart(regions));
    for (const auto& [x, y] : {std::pair{3, 3}, {3, 58}, {58, 58}, {21, 21}}) EXPECT_TRUE(Covers(regions, x, y)) << x;
    EXPECT_FALSE(Covers(regions, 40, 30));
    EXPECT_LT(AreaOf(regions), kSide * kSide / 3);
}

// The window keeps its last picture, and repainting only the changed regions must show what a whole repaint shows.
TEST(ChangedRegions, RepaintingThemShowsTheSameAsRepaintingEverything) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto frame = [](float x, const char* text) {
        return Scene([=](DrawList& list) {
            Fill(list, {x, 10, 8, 8}, {1, 1, 0, 0.7f});
            TextLayout(text, {.size = 12}, {20, 30, 40, 20}).Draw(list, {}, {});
            list.BeginMask();
            Fill(list, {x, 40, 6, 6}, kWhite);
            list.EndMask();
            Fill(list, {0, 36, kSide, 14}, kGreen);
            list.PopMask();
        });
    };
    DrawList shown = frame(6, "12");
    renderer.DrawToWindow(shown, kSide, kSide);
    for (const auto& [x, text] : {std::pair{9.5f, "12"}, {30.0f, "13"}, {30.0f, "13"}, {2.0f, "7"}}) {
        const DrawList next = frame(x, text);
        renderer.DrawToWindow(next, kSide, kSide, ChangedRegions(shown, next, kSide, kSide));
        EXPECT_TRUE(renderer.WindowPicture().bytes == renderer.DrawToBitmap(next, kSide, kSide).bytes) << x << text;
        shown = next;
    }
}

// Edges on pixel centres, and a hair either side of them, go to one side or the other as the rasteriser decides:
// whichever way, a pixel that it paints lies within the regions.
TEST(ChangedRegions, RepaintingThemShowsTheSameWhereverEdgesFallWithinPixels) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto frame = [](float x) {
        return Scene([=](DrawList& list) {
            for (int i = 0; i < 6; ++i) {
                const float at = x + 0.37f * static_cast<float>(i);
                Fill(list, {at + 8 * static_cast<float>(i), at, 4.5f + 0.25f * static_cast<float>(i), 5.02f},
                     {1, 0.8f, 0.2f, 0.9f});
            }
            const Quad turned =
                MakeQuad(Transform2D::From({x + 30, 44}, 0.4f, {1, 1}), {-9, -3.5f, 18, 7}, {0, 0, 1, 1}, kWhite);
            list.AddQuad({}, turned);
        });
    };
    DrawList shown = frame(10);
    renderer.DrawToWindow(shown, kSide, kSide);
    for (const float x : {10.5f, 10.49f, 10.51f, 11.0f, 11.999f, 12.5f, 12.501f, 13.25f}) {
        const DrawList next = frame(x);
        renderer.DrawToWindow(next, kSide, kSide, ChangedRegions(shown, next, kSide, kSide));
        EXPECT_LE(LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(next, kSide, kSide)), 1) << x;
        shown = next;
    }
}

// Many small regions are painted by one draw call each for all of them, their triangles cut at the regions' edges: a
// turned quad whose colour runs across the regions, a masked panel and text must show what a whole repaint shows, a
// rounding of the colours at the cuts apart.
TEST(ChangedRegions, ShapesCutToManySmallRegionsPaintWhatAWholeRepaintPaints) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto frame = [](float shift) {
        return Scene([=](DrawList& list) {
            Quad turned = MakeQuad(Transform2D::From({32, 32}, 0.6f, {1, 1}), {-40, -12, 80, 24}, {0, 0, 1, 1}, kWhite);
            turned[0].color = {1, 0, 0, 0.9f};
            turned[2].color = {0, 0, 1, 0.3f};
            list.AddQuad({}, turned, Blend::Additive);
            TextLayout("2468", {.size = 14}, {8, 44, 50, 18}).Draw(list, {}, {});
            for (int i = 0; i < 12; ++i) {
                Fill(list, {(i * 13) % 56 + shift, (i * 29) % 56 + 0.5f * shift, 3, 3}, {1, 1, 1, 0.6f});
            }
        });
    };
    DrawList shown = frame(0);
    renderer.DrawToWindow(shown, kSide, kSide);
    for (const float shift : {1.5f, 3.0f, 4.25f}) {
        const DrawList next = frame(shift);
        const std::vector<Scissor> regions = ChangedRegions(shown, next, kSide, kSide);
        ASSERT_GT(regions.size(), 4u);
        renderer.DrawToWindow(next, kSide, kSide, regions);
        EXPECT_LE(LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(next, kSide, kSide)), 1) << shift;
        shown = next;
    }
}

// A window shows the repainted regions joined into a few rectangles, which must still hold every one of them: so too
// when they are first joined within a coarse grid, whose cells' rectangles reach into each other.
TEST(ChangedRegions, JoinedTheyHoldEveryRegionAndOverlapNone) {
    std::vector<Scissor> regions;
    for (int i = 0; i < 30; ++i)
        regions.push_back({(i * 37) % 200, (i * 53) % 120, (i * 37) % 200 + 6, (i * 53) % 120 + 5});
    // A long one across the middles of the cells, whose rectangles then overlap.
    regions.push_back({10, 60, 190, 62});
    const std::pair<std::vector<Scissor>, std::size_t> cases[] = {{JoinedRegions(regions, 4), 4},
                                                                  {RoughlyJoinedRegions(regions, 4, 200, 125), 4},
                                                                  {RoughlyJoinedRegions(regions, 16, 200, 125), 16}};
    for (const auto& [joined, most] : cases) {
        EXPECT_LE(joined.size(), most);
        for (const Scissor& region : regions) {
            EXPECT_TRUE(std::ranges::any_of(joined, [&](const Scissor& j) {
                return j.left <= region.left && region.right <= j.right && j.bottom <= region.bottom &&
                       region.top <= j.top;
            }));
        }
        for (std::size_t i = 0; i < joined.size(); ++i) {
            for (std::size_t k = i + 1; k < joined.size(); ++k) {
                const Scissor& a = joined[i];
                const Scissor& b = joined[k];
                EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.top <= b.bottom || b.top <= a.bottom);
            }
        }
    }
}

// Joins as the regions' joins are meant: at each step, of every pair in order, the one whose union wastes the fewest
// pixels, the first on a tie; the union takes in whatever it comes to overlap, and goes after the rest.
std::vector<Scissor> JoinedPairByPair(std::vector<Scissor> regions, std::size_t most) {
    const auto waste = [](const Scissor& a, const Scissor& b) {
        return Area(Union(a, b)) - Area(a) - Area(b) + Area(Intersection(a, b));
    };
    while (regions.size() > most) {
        std::size_t first = 0, second = 1;
        for (std::size_t i = 0; i < regions.size(); ++i) {
            for (std::size_t k = i + 1; k < regions.size(); ++k) {
                if (waste(regions[i], regions[k]) < waste(regions[first], regions[second]))
                    std::tie(first, second) = {i, k};
            }
        }
        Scissor grown = Union(regions[first], regions[second]);
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(second));
        regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(first));
        for (bool took = true; took;) {
            took = false;
            for (auto it = regions.begin(); it != regions.end();) {
                if (!Overlap(*it, grown)) {
                    ++it;
                    continue;
                }
                grown = Union(grown, *it);
                it = regions.erase(it);
                took = true;
            }
        }
        regions.push_back(grown);
    }
    return regions;
}

// A strip as Strip's, of `ahead` opaque squares and then six translucent ones, the last as `last` lays it.
DrawList StripEndingIn(int ahead, const std::function<void(DrawList&)>& last) {
    DrawList list;
    for (int i = 0; i < ahead; ++i) Fill(list, {i * 8.0f, 40, 6, 6}, kWhite);
    for (int i = 0; i < 5; ++i) Fill(list, {i * 8.0f, 10, 6, 6}, {1, 1, 1, 0.5f});
    last(list);
    return list;
}

// Where squares ahead came or went, the last shape changes only where its triangles' first corners are as they were:
// it grows, reads other texels, or changes its colour at another corner. Each change is found, in time with what
// moved ahead and in place.
TEST(ChangedRegions, ChangesBeyondTheFirstCornersAreFound) {
    const Texture stripes = Texture::Generate(8, 8, [](int x, int) { return Color{x / 8.0f, 0, 1, 1}; });
    // Two triangles from the bottom left corner of {40, 10, 6, 6}, as `change` leaves its corners.
    const auto fan = [&](const std::function<void(Quad&)>& change) {
        return [&stripes, change](DrawList& list) {
            Quad quad = MakeQuad({}, {40, 10, 6, 6}, {0, 0, 0.5f, 1}, {1, 1, 1, 0.5f});
            change(quad);
            constexpr std::array<std::uint16_t, 6> kIndices{0, 1, 2, 0, 2, 3};
            list.AddTriangles(stripes, quad, kIndices);
        };
    };
    struct Case {
        const char* what;
        std::function<void(Quad&)> change;
        std::pair<int, int> changed;
    };
    const Case cases[] = {
        {"wider", [](Quad& quad) { quad[2].position.x = quad[3].position.x = 52; }, {50, 13}},
        {"other texels", [](Quad& quad) { quad[2].uv.x = quad[3].uv.x = 1; }, {44, 12}},
        {"another colour far from the first corner", [](Quad& quad) { quad[2].color.a = 0.52f; }, {44, 15}},
    };
    for (const Case& c : cases) {
        for (const auto& [aheadBefore, aheadAfter] : {std::pair(1, 1), std::pair(1, 2), std::pair(2, 1)}) {
            std::vector<std::int32_t> pairs;
            const std::vector<Scissor> regions =
                ChangedRegions(StripEndingIn(aheadBefore, fan([](Quad&) {})), StripEndingIn(aheadAfter, fan(c.change)),
                               kSide, kSide, &pairs);
            EXPECT_TRUE(Covers(regions, c.changed.first, c.changed.second)) << c.what << " " << aheadAfter;
            EXPECT_EQ(pairs.back(), -1) << c.what << " " << aheadAfter;
        }
    }
}

// Scattered regions, many of them alike in size and spacing so that pairs tie, some touching; in half the rounds
// some are empty, and in the others every one has pixels, as a comparison's regions do.
TEST(ChangedRegions, JoinedTheyAreThoseOfTheLeastWastefulPairAtEachStep) {
    std::uint32_t seed = 7;
    const auto next = [&](std::uint32_t below) { return (seed = seed * 1664525u + 1013904223u) / 65536 % below; };
    for (int round = 0; round < 120; ++round) {
        const bool someEmpty = round % 2 == 0;
        const int snap = 1 + static_cast<int>(next(4));
        std::vector<Scissor> regions;
        for (std::uint32_t i = 0, count = 2 + next(someEmpty ? 140 : 300); i < count; ++i) {
            const int x = static_cast<int>(next(400)) / snap * snap, y = static_cast<int>(next(300)) / snap * snap;
            const int width = someEmpty && next(10) == 0 ? 0 : static_cast<int>(next(40)) / snap * snap;
            const int height = static_cast<int>(next(20));
            if (someEmpty) {
                regions.push_back({x, y, x + width, y + height});
            } else {
                regions.push_back({x, y, x + std::max(width, 1), y + std::max(height, 1)});
            }
        }
        const std::size_t most = 1 + next(70);
        EXPECT_EQ(JoinedRegions(regions, most), JoinedPairByPair(regions, most)) << round;
    }
}

// Frame after frame, only the regions that changed are repainted, and the window must show what a whole repaint shows,
// a rounding apart.
void ExpectRepaintsShowWhatRepaintingEverythingShows(Renderer& renderer, const std::function<DrawList(int)>& frame,
                                                     int steps, int side = kSide, int bandRows = 0, int levels = 1) {
    DrawList shown = frame(0);
    renderer.DrawToWindow(shown, side, side);
    std::vector<std::int32_t> pairs;
    for (int step = 1; step < steps; ++step) {
        const DrawList next = frame(step);
        const std::vector<Scissor> regions = ChangedRegions(shown, next, side, side, &pairs, bandRows);
        if (regions.empty()) continue;
        renderer.DrawToWindow(next, side, side, regions, pairs);
        ASSERT_LE(LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(next, side, side)), levels) << step;
        shown = next;
    }
}

// Once the backdrop and the panels have stood still, the regions are copied from pictures of them, under and over the
// moving square, and that must show what a whole repaint shows, a rounding apart where kept shapes overlap.
TEST(ChangedRegions, PicturesOfWhatStandsStillShowWhatRepaintingEverythingShows) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Sprite stripes = Sprite::Generate(8, 8, [](int x, int) { return Color{x / 8.0f, 0.5f, 1 - x / 8.0f, 1}; });
    const auto frame = [&](int step) {
        DrawList list = Scene([&](DrawList& list) {
            list.AddSprite(stripes, {}, {0, 0, kSide, 20}, kWhite);
            Fill(list, {static_cast<float>(step % 40), 12, 9, 9}, {1, 1, 0, 0.7f});
            Fill(list, {0, 10, 30, 6}, {0, 0, 1, 0.5f});
            Fill(list, {5, 14, 30, 4}, {1, 0, 1, 0.5f});
            TextLayout(step % 20 < 10 ? "12" : "13", {.size = 12}, {36, 30, 24, 16}).Draw(list, {}, {});
        });
        return list;
    };
    // The changing label, composed in memory with what lies under it, shows its glyphs' steep edges a few levels from
    // the rasteriser's in a pixel or two.
    ExpectRepaintsShowWhatRepaintingEverythingShows(renderer, frame, 80, kSide, 0, 4);
}

// What lies over a moving shape is kept in a picture of its own. A still bar whose lower and upper edges fall on rows
// of pixel centres, as a laid-out widget's often do at some screen sizes, paints there the very rows that it paints in
// the frame.
TEST(ChangedRegions, APictureOverWhatMovesKeepsTheRowsOnWhichItsShapesEdgesFall) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto frame = [&](int step) {
        DrawList list = Scene([&](DrawList& list) {
            Fill(list, {static_cast<float>(step % 30) + 4, 20, 9, 9}, {1, 1, 0, 1});
            Fill(list, {0, 24.5f, kSide, 10}, {0, 0, 1, 1});
            Fill(list, {10, 8.5f, 40, 20.5f}, {1, 0, 1, 0.5f});
        });
        return list;
    };
    ExpectRepaintsShowWhatRepaintingEverythingShows(renderer, frame, 80);
}

// What lies under a moving shape is copied from a picture of its own, which a software rasteriser keeps in the
// window's order of rows to copy them as they stand. Still bars under the square whose edges fall on rows of pixel
// centres paint there the very rows that they paint in the frame, in and round the regions copied.
TEST(ChangedRegions, APictureUnderWhatMovesKeepsTheRowsOnWhichItsShapesEdgesFall) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto frame = [&](int step) {
        DrawList list = Scene([&](DrawList& list) {
            Fill(list, {0, 24.5f, kSide, 10}, {0, 0, 1, 1});
            Fill(list, {10, 8.5f, 40, 20.5f}, {1, 0, 1, 0.5f});
            Fill(list, {static_cast<float>(step % 30) + 4, 20, 9, 9}, {1, 1, 0, 1});
        });
        return list;
    };
    ExpectRepaintsShowWhatRepaintingEverythingShows(renderer, frame, 80);
}

// The kept pictures hold only the part of the screen near what moves, and the one over it only the rows of it that
// have something, laid side by side. A square that jumps far from where it moved, and one that turns up elsewhere,
// change what lies outside them, which must show what a whole repaint shows.
TEST(ChangedRegions, ChangesFarFromWhatMovedShowWhatRepaintingEverythingShows) {
    constexpr int kLarge = 320;
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Sprite stripes = Sprite::Generate(8, 8, [](int x, int y) { return Color{x / 8.0f, y / 8.0f, 0.5f, 1}; });
    const auto frame = [&](int step) {
        DrawList list;
        list.AddSprite(stripes, {}, {0, 0, kLarge, kLarge}, kWhite);
        const float x = step < 70 ? static_cast<float>(step % 20) : 290 - static_cast<float>(step % 20);
        Fill(list, {x, step < 70 ? 6.0f : 200.0f, 9, 9}, {1, 1, 0, 0.7f});
        if (step >= 110) Fill(list, {4, static_cast<float>(150 + step % 30), 12, 12}, {1, 0, 1, 0.8f});
        // Over the first square's path, and near it in rows of their own in the picture over what moves.
        Fill(list, {10, 4, 6, 24}, {1, 0.5f, 0, 0.6f});
        Fill(list, {60, 40, 40, 12}, {1, 0.5f, 0, 0.6f});
        Fill(list, {70, 20, 20, 30}, {0, 0.5f, 1, 0.6f});
        Fill(list, {0, 0, kLarge, 12}, {0, 0, 1, 0.5f});
        Fill(list, {0, 270, kLarge, 30}, {0, 1, 0, 0.4f});
        return list;
    };
    ExpectRepaintsShowWhatRepaintingEverythingShows(renderer, frame, 160, kLarge);
}

// A target has a stencil only while masks cut something in it: the moving part here masks for a while, then not for
// long enough to give the stencil up, then again, each time from a stencil made anew, while the kept picture under it
// keeps the still panel's mask.
TEST(ChangedRegions, AMaskThatComesAndGoesShowsWhatRepaintingEverythingShows) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto frame = [&](int step) {
        return Scene([&](DrawList& list) {
            Fill(list, {static_cast<float>(step % 40), 44, 6, 6}, {1, 1, 0, 0.7f});
            if (step % 120 < 40 || step % 120 >= 70) return;
            list.BeginMask();
            Fill(list, {static_cast<float>(step % 30), 20, 12, 12}, kWhite);
            list.EndMask();
            Fill(list, {0, 16, kSide, 20}, {0, 1, 1, 0.6f});
            list.PopMask();
        });
    };
    ExpectRepaintsShowWhatRepaintingEverythingShows(renderer, frame, 200);
}

// A kept picture painted anew in part, as a backdrop's whose light shafts pulse: the frame repaints only what it shows
// of the pixels that changed, a long turned bar in bands of rows rather than the rectangle round it, whether the
// picture is shown at its own size, within pixels or scaled, and however many of its pictures pass between two frames
// shown, more than it remembers among them.
TEST(ChangedRegions, ATargetPaintedAnewInPartRepaintsOnlyWhatChanged) {
    constexpr int kLarge = 440;
    constexpr Vec2 kKept{160, 400};
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const Sprite stripes = Sprite::Generate(8, 8, [](int x, int y) { return Color{x / 8.0f, y / 8.0f, 0.5f, 1}; });
    int pulse = 0;
    const Quad bar = MakeQuad(Transform2D::From({80, 200}, 20, {1, 1}), {-10, -190, 20, 380}, {0, 0, 1, 1}, kWhite);
    const auto paint = [&](DrawList& into) {
        into.AddSprite(stripes, {}, {0, 0, kKept.x, kKept.y}, kWhite);
        Quad pulsing = bar;
        for (Vertex& corner : pulsing) corner.color = {1, 0.9f, 0.6f, 0.2f + 0.05f * static_cast<float>(pulse % 5)};
        into.AddQuad({}, pulsing);
        Fill(into, {10.0f + 25.0f * static_cast<float>(pulse % 5), 30, 10, 10}, {1, 1, 0, 0.7f});
    };
    // Square pixels as a layer cache's, on whole pixels; smooth ones elsewhere, where cutting the quad at the regions
    // moves its texture's coordinates by a rounding, which would move a square pixel read on a texel's edge.
    for (const auto& [shown, smooth] : {std::pair{Rect{0, 0, kKept.x, kKept.y}, false},
                                        {Rect{31, 20, kKept.x, kKept.y}, false},
                                        {Rect{30.5f, 20.25f, kKept.x, kKept.y}, true},
                                        {Rect{10, 10, 1.5f * kKept.x, 1.05f * kKept.y}, true}}) {
        const Texture kept =
            Texture::Target(static_cast<int>(kKept.x), static_cast<int>(kKept.y), paint, {.smooth = smooth});
        const auto frame = [&](int step) {
            DrawList list;
            // Pictures that no frame shows, now and then, and once more of them than the target remembers.
            const int unseen = step == 9 ? 6 : step % 4 == 0 ? 2 : 0;
            for (int i = 0; i <= unseen; ++i) {
                pulse = step * 10 + i;
                list.Clear();
                list.AddQuad(kept, MakeQuad({}, shown, test::kWholeTexture, kWhite));
            }
            Fill(list, {shown.x + 24, shown.y + 36, 30, 8}, {0, 0, 1, 0.5f});
            return list;
        };
        ExpectRepaintsShowWhatRepaintingEverythingShows(renderer, frame, 16, kLarge);

        const DrawList before = frame(20);
        const double area = AreaOf(ChangedRegions(before, frame(21), kLarge, kLarge));
        // The bar, 20 by 380 pixels of the picture, turned in a rectangle of 150 by 365, and the square's two places.
        const double scale = shown.width * shown.height / (kKept.x * kKept.y);
        EXPECT_GT(area, 8000 * scale) << shown.x;
        EXPECT_LT(area, 40000 * scale) << shown.x;
    }
}

// In bands of rows, as the window's frames are compared, a turned bar changes what it reaches in each band, far less
// than the rectangle round it, while an upright panel and a label change their one rectangle each, uncut at the bands'
// edges, and repainting them shows what repainting everything shows, but for the bar's soft edges where a band's edge
// cuts it, a rounding apart.
TEST(ChangedRegions, InBandsOfRowsATurnedShapeChangesItsBandsAndAnUprightOneItsRectangle) {
    constexpr int kLarge = 256, kRows = 16;
    const auto frame = [](int step) {
        DrawList list;
        Fill(list, {0, 0, kLarge, kLarge}, {0.2f, 0.3f, 0.4f, 1});
        const float angle = 30 + static_cast<float>(step % 3);
        list.AddQuad({}, MakeQuad(Transform2D::From({80, 128}, angle, {1, 1}), {-6, -100, 12, 200}, {0, 0, 1, 1},
                                  {1, 0.8f, 0.6f, 0.6f}));
        Fill(list, {170, 37.5f + static_cast<float>(step % 3), 50, 70}, {0, 1, 0, 0.5f});
        TextLayout(step % 2 == 0 ? "12" : "13", {.size = 14}, {170, 200, 60, 20}).Draw(list, {}, {});
        return list;
    };
    const auto within = [](const std::vector<Scissor>& regions, const Scissor& box) {
        std::vector<Scissor> inside;
        for (const Scissor& region : regions) {
            if (Overlap(region, box)) inside.push_back(region);
        }
        return inside;
    };
    const DrawList before = frame(0), after = frame(1);
    const std::vector<Scissor> banded = ChangedRegions(before, after, kLarge, kLarge, nullptr, kRows);
    const std::vector<Scissor> whole = ChangedRegions(before, after, kLarge, kLarge);
    const Scissor bar{0, 0, 160, kLarge}, panel{160, 0, kLarge, 150}, label{160, 150, kLarge, kLarge};
    EXPECT_LT(AreaOf(within(banded, bar)), 0.6 * AreaOf(within(whole, bar)));
    EXPECT_EQ(within(banded, panel), within(whole, panel));
    EXPECT_EQ(within(banded, label).size(), 1U);

    Window window{{.offscreen = true}};
    ExpectRepaintsShowWhatRepaintingEverythingShows(window.GetRenderer(), frame, 8, kLarge, kRows, 2);
}

// In bands of rows, a light's shaded mesh whose colours step at every frame while its corners stay, as the light's
// shafts do: every pixel that a whole repaint shows otherwise lies in a region, and so do those of a triangle beside
// it that a lower clip cuts and of one that moves, whose colours stay.
TEST(ChangedRegions, InBandsOfRowsAMeshWhoseColoursStepChangesAllThatItPaintsOtherwise) {
    constexpr int kLarge = 256, kRows = 16;
    const auto frame = [](int step) {
        const auto t = static_cast<float>(step);
        DrawList list;
        Fill(list, {0, 0, kLarge, kLarge}, {0.2f, 0.3f, 0.4f, 1});
        std::vector<Vertex> fan{{.position = {120, 30}, .color = {1, 0.9f, 0.6f, 0.1f + 0.05f * t}}};
        std::vector<std::uint16_t> indices;
        for (int i = 0; i <= 12; ++i) {
            const float angle = 0.25f + 0.1f * static_cast<float>(i);
            const float reach = 180 + 20 * static_cast<float>(i % 3);
            const float level = 0.1f + 0.06f * static_cast<float>((i + step) % 5);
            fan.push_back({.position = {120 + reach * std::cos(angle), 30 + reach * std::sin(angle)},
                           .color = {1, 0.9f, 0.6f, level}});
            if (i > 0)
                indices.insert(indices.end(), {0, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1)});
        }
        list.AddTriangles({}, fan, indices);
        // Apart from the mesh, a triangle that comes under a lower clip, and one that moves.
        const Color plain{0.9f, 0.4f, 0.2f, 0.7f};
        const std::vector<Vertex> clipped{{.position = {10, 10}, .color = plain},
                                          {.position = {60, 10}, .color = plain},
                                          {.position = {30, 200}, .color = plain}};
        list.PushClip({0, 0, kLarge, step >= 2 ? 120.0f : kLarge});
        list.AddTriangles({}, clipped, std::vector<std::uint16_t>{0, 1, 2});
        list.PopClip();
        const float shift = step >= 2 ? 6 : 0;
        const std::vector<Vertex> moved{{.position = {10 + shift, 215}, .color = plain},
                                        {.position = {60 + shift, 215}, .color = plain},
                                        {.position = {35 + shift, 250}, .color = plain}};
        list.AddTriangles({}, moved, std::vector<std::uint16_t>{0, 1, 2});
        return list;
    };
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (int step = 1; step < 4; ++step) {
        const DrawList before = frame(step - 1), after = frame(step);
        const std::vector<Scissor> regions = ChangedRegions(before, after, kLarge, kLarge, nullptr, kRows);
        const Bitmap was = renderer.DrawToBitmap(before, kLarge, kLarge),
                     is = renderer.DrawToBitmap(after, kLarge, kLarge);
        int missed = 0;
        for (int y = 0; y < kLarge; ++y) {
            for (int x = 0; x < kLarge; ++x) {
                const std::size_t at = 4 * static_cast<std::size_t>(y * kLarge + x);
                const bool differs =
                    !std::equal(was.bytes.data() + at, was.bytes.data() + at + 4, is.bytes.data() + at);
                missed += differs && !Covers(regions, x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(missed, 0) << step;
    }
}

// In bands of rows at an odd size of window: shapes exactly a band tall, one crossing a band's edge by a row, edges on
// rows of pixel centres, a turned bar across every band, a label, and more motes than the regions' most, some beyond
// the window's edges. Each frame's regions lie within it, overlap none and are no more than the most, and repainting
// them shows what repainting everything shows, a rounding apart.
TEST(ChangedRegions, InBandsOfRowsAnyShapesRepaintAsAWholeRepaintAtAnOddSize) {
    constexpr int kWidth = 255, kHeight = 253, kRows = 16;
    const auto frame = [](int step) {
        const auto t = static_cast<float>(step);
        DrawList list;
        Fill(list, {0, 0, kWidth, kHeight}, {0.2f, 0.3f, 0.4f, 1});
        Fill(list, {10 + t, 32, 30, 16}, {1, 0.5f, 0, 1});
        Fill(list, {60 + 0.5f * t, 47, 20, 17}, {0, 0.6f, 1, 0.7f});
        Fill(list, {100 - t, 79.5f, 24, 16}, {1, 1, 0, 0.8f});
        Fill(list, {240 + t, 120, 30, 40}, {0, 1, 0, 0.6f});
        Fill(list, {-20 + t, -8, 40, 24}, {1, 0, 1, 0.6f});
        Quad bar = MakeQuad(Transform2D::From({128, 126}, 0.35f + 0.01f * t, {1, 1}), {-7, -150, 14, 300}, {0, 0, 1, 1},
                            kWhite);
        bar[0].color = {1, 0.9f, 0.6f, 0.5f};
        bar[2].color = {0.3f, 0.5f, 1, 0.2f + 0.03f * t};
        list.AddQuad({}, bar);
        TextLayout(step % 2 == 0 ? "1024" : "1031", {.size = 15}, {150, 200, 90, 20}).Draw(list, {}, {});
        for (int i = 0; i < 90; ++i) {
            const float x = static_cast<float>((i * 37) % 262) - 4 + 0.7f * t,
                        y = static_cast<float>((i * 53) % 258) - 3;
            Fill(list, {x, y + 0.3f * t, 3, 3}, {1, 1, 1, 0.5f});
        }
        return list;
    };
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    DrawList shown = frame(0);
    renderer.DrawToWindow(shown, kWidth, kHeight);
    std::vector<std::int32_t> pairs;
    for (int step = 1; step < 12; ++step) {
        const DrawList next = frame(step);
        const std::vector<Scissor> regions = ChangedRegions(shown, next, kWidth, kHeight, &pairs, kRows);
        ASSERT_FALSE(regions.empty()) << step;
        EXPECT_LE(regions.size(), kMostChangedRegions) << step;
        EXPECT_TRUE(Apart(regions)) << step;
        for (const Scissor& region : regions) EXPECT_TRUE(Contains({0, 0, kWidth, kHeight}, region)) << step;
        renderer.DrawToWindow(next, kWidth, kHeight, regions, pairs);
        ASSERT_LE(LargestDifference(renderer.WindowPicture(), renderer.DrawToBitmap(next, kWidth, kHeight)), 2) << step;
        shown = next;
    }
}

// In bands of rows, a change over most of the target, as a pan's, is the whole target, however much or little of it
// the changes after it cover; the triangles after it that stand as before still pair with themselves. Just under three
// quarters of the target changes only that.
TEST(ChangedRegions, InBandsOfRowsChangesOverMostOfTheTargetRepaintItWholeAndPairTheRest) {
    constexpr int kLarge = 256, kRows = 16;
    const auto frame = [](float shift, float tall) {
        DrawList list;
        Fill(list, {0, 0, kLarge, kLarge}, {0.2f, 0.3f, 0.4f, 1});
        Fill(list, {shift, 0, kLarge, tall}, {1, 0.5f, 0, 0.5f});
        for (int i = 0; i < 12; ++i) {
            const float x = static_cast<float>((i * 37) % 240);
            Fill(list, {x + (i % 2 == 0 ? shift : 0), 230, 4, 4}, {1, 1, 1, 0.5f});
        }
        return list;
    };
    for (const auto& [tall, whole] : std::vector<std::pair<float, bool>>{{250, true}, {180, false}}) {
        std::vector<std::int32_t> pairs;
        const std::vector<Scissor> regions =
            ChangedRegions(frame(0, tall), frame(3, tall), kLarge, kLarge, &pairs, kRows);
        const bool wholeTarget = regions.size() == 1 && regions.front() == Scissor{0, 0, kLarge, kLarge};
        EXPECT_EQ(wholeTarget, whole) << tall;
        // Two triangles a shape: the backdrop, the band, then the motes.
        ASSERT_EQ(pairs.size(), 28U) << tall;
        EXPECT_EQ(pairs[1], 1) << tall;
        EXPECT_EQ(pairs[2], -1) << tall;
        // The motes that stood still, after the band that moved and the motes that did.
        for (std::size_t i = 0; i < 12; ++i) {
            const auto triangle = static_cast<std::int32_t>(4 + 2 * i);
            EXPECT_EQ(pairs[4 + 2 * i], i % 2 == 0 ? -1 : triangle) << tall << ", mote " << i;
            EXPECT_EQ(pairs[5 + 2 * i], i % 2 == 0 ? -1 : triangle + 1) << tall << ", mote " << i;
        }
    }
}

// A light's shaded mesh whose colours step, a shape beside it, and what each case does to the step after.
struct ColourStep {
    int step = 0;
    int reddened = -1;  // a triangle of the mesh whose colour alone changes, or -1 for all of them stepping
    bool moved = false, added = false, clipped = false;
    // A copy of the mesh's first triangle ahead of it, at the same places, in the colours of so many steps later, or
    // none.
    std::optional<int> copiedAhead;
};

DrawList LightMesh(const ColourStep& c) {
    constexpr int kLarge = 256;
    const auto lit = [&](int i, int step) {
        const float level = 0.1f + 0.05f * static_cast<float>((i + step) % 4);
        if (i == c.reddened) return Color{1, 0.2f, 0.1f, 0.3f + 0.1f * static_cast<float>(step)};
        return Color{1, 0.9f, 0.6f, c.reddened >= 0 ? 0.3f : level};
    };
    const auto place = [](int i, float reach) {
        const float angle = 0.2f + 0.09f * static_cast<float>(i);
        return Vec2{120 + reach * std::cos(angle), 20 + reach * std::sin(angle)};
    };
    DrawList list;
    Fill(list, {0, 0, kLarge, kLarge}, {0.2f, 0.3f, 0.4f, 1});
    std::vector<Vertex> mesh;
    std::vector<std::uint16_t> indices;
    for (int i = 0; i <= 14; ++i) {
        mesh.push_back({.position = place(i, 40), .color = lit(i, c.step)});
        mesh.push_back({.position = place(i, 200), .color = lit(i, c.step)});
        if (i > 0) {
            const auto at = static_cast<std::uint16_t>(2 * i);
            indices.insert(indices.end(), {static_cast<std::uint16_t>(at - 2), static_cast<std::uint16_t>(at - 1), at,
                                           static_cast<std::uint16_t>(at - 1), static_cast<std::uint16_t>(at + 1), at});
        }
    }
    if (c.moved) mesh[9].position.x += 3;
    list.PushClip({0, 0, kLarge, c.clipped ? 160.0f : kLarge});
    if (c.copiedAhead) {
        const int later = c.step + *c.copiedAhead;
        const std::vector<Vertex> copy{{.position = place(0, 40), .color = lit(0, later)},
                                       {.position = place(0, 200), .color = lit(0, later)},
                                       {.position = place(1, 40), .color = lit(1, later)}};
        list.AddTriangles({}, copy, std::vector<std::uint16_t>{0, 1, 2});
    }
    list.AddTriangles({}, mesh, indices);
    list.PopClip();
    Fill(list, {20, 200, 30, 30}, {0.9f, 0.4f, 0.2f, 0.7f});
    if (c.added) Fill(list, {200, 220, 12, 12}, kGreen);
    return list;
}

TEST(ChangedRegions, AListWhoseColoursAloneChangeFindsWhatTheWholeComparisonFinds) {
    constexpr int kLarge = 256;
    const struct Case {
        const char* what;
        ColourStep before, after;
    } cases[] = {
        {"the first list", {.step = 0}, {.step = 1}},
        {"only colours changed", {.step = 1}, {.step = 2}},
        {"only colours changed, again", {.step = 2}, {.step = 3}},
        {"one corner moved", {.step = 3}, {.step = 4, .moved = true}},
        {"colours after it moved", {.step = 4, .moved = true}, {.step = 5, .moved = true}},
        {"a run added", {.step = 5}, {.step = 6, .added = true}},
        {"a state changed", {.step = 6}, {.step = 7, .clipped = true}},
        {"another triangle's colour changed", {.step = 1, .reddened = 3}, {.step = 2, .reddened = 3}},
        {"one more triangle's colour changed", {.step = 1, .reddened = 5}, {.step = 2, .reddened = 5}},
        // The copy in the colours that the first triangle takes next pairs with it.
        {"two triangles at the same places", {.step = 1, .copiedAhead = 0}, {.step = 2, .copiedAhead = 0}},
        {"and one pairs with the other", {.step = 2, .copiedAhead = 1}, {.step = 3, .copiedAhead = 1}},
        {"only colours changed, once more", {.step = 8}, {.step = 9}},
    };
    for (const int bandRows : {0, 16}) {
        for (const Case& c : cases) {
            const DrawList before = LightMesh(c.before), after = LightMesh(c.after);
            std::vector<std::int32_t> pairs;
            const std::vector<Scissor> regions = ChangedRegions(before, after, kLarge, kLarge, &pairs, bandRows);
            // A thread of its own has compared nothing before.
            std::vector<std::int32_t> wholePairs;
            std::vector<Scissor> whole;
            std::thread([&] { whole = ChangedRegions(before, after, kLarge, kLarge, &wholePairs, bandRows); }).join();
            EXPECT_FALSE(whole.empty()) << c.what;
            EXPECT_EQ(regions, whole) << c.what << ", bands of " << bandRows;
            EXPECT_EQ(pairs, wholePairs) << c.what << ", bands of " << bandRows;
        }
    }
}

}  // namespace
}  // namespace qv
