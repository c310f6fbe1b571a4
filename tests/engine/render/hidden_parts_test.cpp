#include "engine/render/hidden_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "engine/host/window.h"
#include "engine/render/batcher.h"
#include "engine/render/bitmap.h"
#include "engine/render/cell_coverage.h"
#include "engine/render/polygon_cut.h"
#include "engine/render/renderer.h"
#include "engine/render/row_coverage.h"
#include "engine/render/sprite.h"
#include "engine/render/target_atlas.h"
#include "engine/render/texture_state.h"

namespace qv {
namespace {

constexpr int kSize = 256;
constexpr Rect kWhole{0, 0, 1, 1};

// Rows of colour from the bottom: '.' clear, '#' opaque, '+' half.
Bitmap Rows(std::string_view rows, int width = 4) {
    Bitmap bitmap = Bitmap::Blank(width, static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char kind = rows[y];
            bitmap.Set(x, y,
                       kind == '.' ? Color{0, 0, 0, 0} : Color{0.2f + 0.1f * x, 0.6f, 0.9f, kind == '#' ? 1 : 0.5f});
        }
    }
    return bitmap;
}

TEST(RowCoverageTest, FindsTheClearEndsAndTheLargestOpaqueBand) {
    struct Case {
        std::string_view rows;
        RowCoverage wanted;
    };
    const Case cases[] = {
        {"####", RowCoverage::Opaque(4)},
        {"..##+##.", {.height = 8, .clearBelow = 2, .clearAbove = 1, .opaqueFrom = 2, .opaqueTo = 4}},
        {"+###+###", {.height = 8, .opaqueFrom = 1, .opaqueTo = 4}},
        {"....", {.height = 4, .clearBelow = 4}},
        {"+..+", {.height = 4}},
    };
    for (const Case& test : cases) {
        const RowCoverage rows = MeasureRows(Rows(test.rows));
        EXPECT_EQ(std::tie(rows.height, rows.clearBelow, rows.clearAbove, rows.opaqueFrom, rows.opaqueTo),
                  std::tie(test.wanted.height, test.wanted.clearBelow, test.wanted.clearAbove, test.wanted.opaqueFrom,
                           test.wanted.opaqueTo))
            << test.rows;
    }
    Bitmap dim = Rows("##");
    dim.Set(3, 1, {0.5f, 0.5f, 0.5f, 0.99f});
    EXPECT_EQ(MeasureRows(dim).opaqueTo, 1) << "one pixel short of opaque spoils its row";
    Bitmap wide = Rows("##", 6);
    wide.Set(5, 0, {0.5f, 0.5f, 0.5f, 0.99f});
    EXPECT_EQ(MeasureRows(wide).opaqueFrom, 1) << "and so does one past the row's last four";
}

TEST(RowCoverageTest, FindsTheClearColumnsAtEitherSide) {
    Bitmap figure = Bitmap::Blank(9, 4);
    figure.Set(2, 1, {0.1f, 0, 0, 0.1f});
    figure.Set(5, 3, {0.5f, 0.5f, 0.5f, 1});
    const RowCoverage rows = MeasureRows(figure);
    EXPECT_EQ(std::tie(rows.width, rows.clearLeft, rows.clearRight), std::tuple(9, 2, 3));
    EXPECT_EQ(std::tie(rows.clearBelow, rows.clearAbove), std::tuple(1, 0));
    const RowCoverage clear = MeasureRows(Bitmap::Blank(9, 4));
    EXPECT_EQ(std::tie(clear.clearBelow, clear.clearLeft, clear.clearRight), std::tuple(4, 0, 0));
}

// Cliffs side by side, 256 texels apart, whose every row and column holds more than one kind: opaque below but for a
// translucent seam, and above clear at the left and translucent at the right. Larger than a page of sprites.
Bitmap Cliffs(int width = 1024) {
    Bitmap cliffs = Bitmap::Blank(width, 128);
    for (int y = 0; y < cliffs.height; ++y) {
        for (int x = 0; x < cliffs.width; ++x) {
            const int along = x % 256;
            const bool seam = along >= 120 && along < 136;
            if (y < 48) cliffs.Set(x, y, Color{0.4f, 0.3f, 0.2f, seam ? 0.5f : 1});
            if (y >= 48 && along >= 96)
                cliffs.Set(x, y, Color{0.5f, 0.6f, 0.7f, 0.4f + 0.002f * static_cast<float>(along)});
        }
    }
    return cliffs;
}

TEST(CellCoverageTest, FindsTheLargestRectanglesOfEachKind) {
    // Row after row from the first: an L of marked cells and a lone one.
    const std::vector<std::uint8_t> marked = {
        1, 1, 0, 0, 1,  //
        1, 1, 0, 0, 0,  //
        1, 1, 1, 1, 0,  //
    };
    using Cells = DrawList::Scissor;
    EXPECT_THAT(LargestRectangles(marked, 5, 10, 1),
                testing::ElementsAre(Cells{0, 0, 2, 3}, Cells{2, 2, 4, 3}, Cells{4, 0, 5, 1}));
    EXPECT_THAT(LargestRectangles(marked, 5, 1, 1), testing::ElementsAre(Cells{0, 0, 2, 3}));
    EXPECT_THAT(LargestRectangles(marked, 5, 10, 2), testing::ElementsAre(Cells{0, 0, 2, 3}, Cells{2, 2, 4, 3}));
    EXPECT_THAT(LargestRectangles(marked, 5, 10, 1, 2), testing::ElementsAre(Cells{0, 0, 2, 3})) << "two cells a side";

    const RowCoverage rows = MeasureRows(Cliffs());
    EXPECT_EQ(std::tie(rows.clearBelow, rows.clearAbove, rows.clearLeft, rows.clearRight, rows.opaqueTo),
              std::tuple(0, 0, 0, 0, 0));
    ASSERT_TRUE(rows.cells);
    EXPECT_THAT(rows.cells->clear, testing::UnorderedElementsAre(Cells{0, 48, 96, 128}, Cells{256, 48, 352, 128},
                                                                 Cells{512, 48, 608, 128}, Cells{768, 48, 864, 128}));
    EXPECT_THAT(rows.cells->opaque,
                testing::UnorderedElementsAre(Cells{0, 0, 112, 48}, Cells{144, 0, 368, 48}, Cells{400, 0, 624, 48},
                                              Cells{656, 0, 880, 48}, Cells{912, 0, 1024, 48}));
    EXPECT_TRUE(MeasureRows(Cliffs(512)).cells) << "a page of sprites, whose glows are drawn large";
    EXPECT_FALSE(MeasureRows(Cliffs(112)).cells) << "under 8 cells a side";
}

// Taken out one after another from random grids, each rectangle is as large as any left of marked cells at least so
// wide, marked whole and apart from those taken before; none is smaller than the last, nor below the smallest.
TEST(CellCoverageTest, EachRectangleTakenIsTheLargestLeft) {
    using Cells = DrawList::Scissor;
    const auto largestLeft = [](const std::vector<std::uint8_t>& marked, int columns, int rows, int narrowest) {
        int best = 0;
        for (int bottom = 0; bottom < rows; ++bottom) {
            for (int left = 0; left < columns; ++left) {
                // The widest run of marked cells from `left` narrows as the rectangle grows taller.
                int width = columns - left;
                for (int top = bottom; top < rows && width > 0; ++top) {
                    int run = 0;
                    while (run < width && marked[static_cast<std::size_t>(top) * columns + left + run]) ++run;
                    width = run;
                    const int height = top - bottom + 1;
                    if (std::min(width, height) >= narrowest) best = std::max(best, width * height);
                }
            }
        }
        return best;
    };
    std::mt19937 random(11);
    for (int grid = 0; grid < 200; ++grid) {
        const int columns = 1 + static_cast<int>(random() % 14), rows = 1 + static_cast<int>(random() % 10);
        const unsigned density = 40 + random() % 55, narrowest = 1 + random() % 2, smallest = random() % 4;
        std::vector<std::uint8_t> marked(static_cast<std::size_t>(columns) * rows);
        for (std::uint8_t& cell : marked) cell = random() % 100 < density ? 1 : 0;
        const std::size_t most = 1 + random() % 12;
        const std::vector<Cells> found =
            LargestRectangles(marked, columns, most, static_cast<int>(smallest), static_cast<int>(narrowest));
        std::vector<std::uint8_t> left = marked;
        for (const Cells& cells : found) {
            const int area = (cells.right - cells.left) * (cells.top - cells.bottom);
            ASSERT_EQ(area, largestLeft(left, columns, rows, static_cast<int>(narrowest))) << "grid " << grid;
            ASSERT_GE(area, std::max(1, static_cast<int>(smallest)));
            for (int row = cells.bottom; row < cells.top; ++row) {
                for (int column = cells.left; column < cells.right; ++column) {
                    std::uint8_t& cell = left[static_cast<std::size_t>(row) * columns + column];
                    ASSERT_EQ(cell, 1) << "grid " << grid << " row " << row << " column " << column;
                    cell = 0;
                }
            }
        }
        if (found.size() < most)
            EXPECT_LT(largestLeft(left, columns, rows, static_cast<int>(narrowest)),
                      std::max(1, static_cast<int>(smallest)))
                << "grid " << grid;
    }
}

// The cells left clear round random triangles hold no pixel that a triangle covers.
TEST(CellCoverageTest, NoCellThatATriangleReachesIsLeftClear) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> centre(-60, 1084), near(-120, 120);
    const auto covers = [](const std::array<DrawList::PackedVertex, 3>& t, float px, float py) {
        const auto side = [&](int a, int b) {
            return (t[b].x - t[a].x) * (py - t[a].y) - (t[b].y - t[a].y) * (px - t[a].x);
        };
        const float s0 = side(0, 1), s1 = side(1, 2), s2 = side(2, 0);
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    };
    for (int round = 0; round < 40; ++round) {
        DrawList list;
        list.AddSprite({}, {}, {0, 0, 1, 1}, kWhite);
        std::vector<std::array<DrawList::PackedVertex, 3>> triangles(1 + random() % 4);
        for (auto& triangle : triangles) {
            const float x = centre(random), y = centre(random) / 4;
            for (DrawList::PackedVertex& corner : triangle) {
                corner.x = x + near(random), corner.y = y + near(random);
                corner.color = {255, 255, 255, 255};
            }
            // Half of them thin, as the light's shafts.
            if (random() % 2) triangle[2].x = triangle[1].x + 3, triangle[2].y = triangle[1].y + 40;
            list.AddPolygon(list.Runs().front(), triangle);
        }
        const auto cells = UnpaintedCells(list, 1024, 256);
        ASSERT_TRUE(cells) << "round " << round;
        for (const auto& triangle : triangles) {
            const auto [lowX, highX] = std::ranges::minmax({triangle[0].x, triangle[1].x, triangle[2].x});
            const auto [lowY, highY] = std::ranges::minmax({triangle[0].y, triangle[1].y, triangle[2].y});
            for (const DrawList::Scissor& clear : cells->clear) {
                for (int py = std::max(clear.bottom, static_cast<int>(lowY)); py < std::min<float>(clear.top, highY);
                     ++py) {
                    for (int px = std::max(clear.left, static_cast<int>(lowX));
                         px < std::min<float>(clear.right, highX); ++px) {
                        ASSERT_FALSE(covers(triangle, px + 0.5f, py + 0.5f))
                            << "round " << round << " at " << px << ", " << py;
                    }
                }
            }
        }
    }
}

// A shape reaching far past a large target, as one scaled up from nothing may, reaches all of it; one with a corner
// that is not a number may reach anywhere.
TEST(CellCoverageTest, AShapeFarPastATargetOrNotANumberLeavesNoCellClear) {
    const auto triangle = [](std::array<Vec2, 3> corners) {
        DrawList list;
        std::array<DrawList::PackedVertex, 3> packed{};
        for (std::size_t i = 0; i < 3; ++i) {
            packed[i].x = corners[i].x;
            packed[i].y = corners[i].y;
            packed[i].color = {255, 255, 255, 255};
        }
        list.AddSprite({}, {}, {0, 0, 1, 1}, kWhite);
        list.AddPolygon(list.Runs().front(), packed);
        return list;
    };
    constexpr float kFar = 1e12f, kNan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(UnpaintedCells(triangle({Vec2{-kFar, -10}, Vec2{kFar, -10}, Vec2{0, kFar}}), 1024, 256));
    EXPECT_FALSE(UnpaintedCells(triangle({Vec2{-10, -kFar}, Vec2{-10, kFar}, Vec2{kFar, 0}}), 1024, 256));
    EXPECT_FALSE(UnpaintedCells(triangle({Vec2{kNan, 10}, Vec2{500, 10}, Vec2{500, 200}}), 1024, 256));
    EXPECT_FALSE(UnpaintedCells(triangle({Vec2{10, kNan}, Vec2{500, 10}, Vec2{500, 200}}), 1024, 256));
}

// A backdrop of three pictures stretched over the target, back to front: a sky, a hill with clear rows above it, and
// ground that is opaque below and clear above.
class HiddenPartsTest : public testing::Test {
protected:
    HiddenPartsTest() {
        // Drawn once, so that the pictures' pixels are known.
        DrawList all = Backdrop(0);
        all.AddQuad(back, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        window.GetRenderer().DrawToBitmap(all, kSize, kSize);
    }

    DrawList Backdrop(float scroll) const {
        DrawList list;
        list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        for (const float x : {-scroll, kSize - scroll}) {
            list.AddQuad(hill, MakeQuad({}, {x, 0, kSize, kSize}, kWhole, Color{1, 0.9f, 0.8f, 1}));
        }
        list.AddQuad(ground, MakeQuad({}, {0, -20, kSize, kSize}, kWhole, kWhite));
        return list;
    }

    // What the list paints when nothing is known of its pictures' pixels.
    Bitmap Unoptimised(const DrawList& list, int width = kSize, int height = kSize) {
        std::vector<std::pair<TextureState*, RowCoverage>> known;
        for (const DrawList::Run& run : list.Runs()) {
            if (TextureState* texture = run.texture.State(); texture && texture->rows.height > 0) {
                known.emplace_back(texture, std::exchange(texture->rows, {}));
            }
        }
        Bitmap picture = window.GetRenderer().DrawToBitmap(list, width, height);
        for (auto& [texture, rows] : known) texture->rows = rows;
        return picture;
    }

    Window window{{.offscreen = true}};
    Texture sky = Texture::FromBitmap(Rows("########"), {.name = "sky"});
    Texture hill = Texture::FromBitmap(Rows("..+#+...."), {.name = "hill"});
    Texture ground = Texture::FromBitmap(Rows("####++.."), {.name = "ground"});
    Texture back = Texture::FromBitmap(Rows("####"), {.name = "back"});
};

MATCHER_P(PaintsAs, wanted, "paints the same pixels") {
    for (std::size_t i = 0; i < arg.bytes.size(); ++i) {
        if (std::abs(arg.bytes[i] - wanted.bytes[i]) > 1) {
            *result_listener << "pixel " << i / 4 % wanted.width << "," << i / 4 / wanted.width << " differs";
            return false;
        }
    }
    return arg.bytes.size() == wanted.bytes.size();
}

// The area of the target that the texture's triangles cover.
double Area(const DrawList& list, const Texture& texture) {
    using Vertex = DrawList::PackedVertex;
    double area = 0;
    for (const DrawList::Run& run : list.Runs()) {
        if (run.texture != texture) continue;
        for (std::uint32_t i = run.firstIndex; i < run.firstIndex + run.indexCount; i += 3) {
            std::array<Vertex, 8> a{}, b{};
            std::size_t count = 3;
            for (std::size_t corner = 0; corner < 3; ++corner) a[corner] = list.Vertices()[list.Indices()[i + corner]];
            count = CutAlong(std::span(a).first(count), b.data(), true, 0, 1);
            count = CutAlong(std::span(b).first(count), a.data(), true, kSize, -1);
            count = CutAlong(std::span(a).first(count), b.data(), false, 0, 1);
            count = CutAlong(std::span(b).first(count), a.data(), false, kSize, -1);
            double piece = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const Vertex& p = a[k];
                const Vertex& q = a[(k + 1) % count];
                piece += (p.x * q.y - q.x * p.y) / 2;
            }
            area += std::abs(piece);  // either winding
        }
    }
    return area;
}

TEST_F(HiddenPartsTest, WhatTheGroundHidesAndWhatPaintsNothingIsLeftOutWithTheSamePixels) {
    for (const float scroll : {0.0f, 37.5f, 100.25f}) {
        const DrawList list = Backdrop(scroll);
        HiddenParts hidden;
        ASSERT_TRUE(hidden.LeaveOut(list));
        // The ground's lower four rows of eight are opaque, less half a row at their top, from 20 below the target: up
        // to 92. Its upper two rows are clear from 188, and the hill's upper four from 156 and its lower two.
        EXPECT_NEAR(Area(hidden.Visible(), sky), kSize * (kSize - 92), 1);
        // Where the hill's two tiles meet on a pixel's centre, that column is kept whole.
        EXPECT_NEAR(Area(hidden.Visible(), hill), kSize * (156 - 92), kSize / 2);
        EXPECT_NEAR(Area(hidden.Visible(), ground), kSize * 188, 1);

        const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
        EXPECT_THAT(drawn, PaintsAs(Unoptimised(list))) << "scrolled by " << scroll;
    }
}

// As a battle's layers pan: the cliffs in two tiles reaching past the target, over a sky that their opaque cells hide,
// and a hill in front.
TEST_F(HiddenPartsTest, ThePicturesClearAndOpaqueCellsAreLeftOutWithTheSamePixels) {
    const Texture cliffs = Texture::FromBitmap(Cliffs(), {.name = "cliffs"});
    for (const float scroll : {0.0f, 37.5f, 100.25f}) {
        DrawList list;
        list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        for (const float x : {-scroll, 1024 - scroll})
            list.AddQuad(cliffs, MakeQuad({}, {x, 0, 1024, kSize}, kWhole, kWhite));
        list.AddQuad(hill, MakeQuad({}, {-10.5f, 0, kSize, kSize}, kWhole, kWhite));
        window.GetRenderer().DrawToBitmap(list, kSize, kSize);
        HiddenParts hidden;
        ASSERT_TRUE(hidden.LeaveOut(list));
        // The cliffs' opaque cells reach 96 up the target, an eighth of their width apart, and their clear ones cover
        // three eighths of it above. Without them nothing would be left out: the hill's opaque row is too thin.
        EXPECT_LT(Area(hidden.Visible(), sky), kSize * kSize - 0.75 * kSize * 95) << scroll;
        EXPECT_LT(Area(hidden.Visible(), cliffs), kSize * kSize - 0.3 * kSize * 160) << scroll;
        EXPECT_THAT(window.GetRenderer().DrawToBitmap(list, kSize, kSize), PaintsAs(Unoptimised(list)))
            << "scrolled by " << scroll;
    }
}

// As a menu's logo over its backdrop: a picture just larger than a page of sprites, whose fine detail holds opaque
// shapes a cell across. Cutting the backdrop round them would leave new diagonals across it, where the rasteriser
// samples a pixel apart from the whole shape; they are not cut, and the backdrop paints as it does drawn whole.
TEST_F(HiddenPartsTest, AnOpaqueShapeACellAcrossCutsNothingUnderIt) {
    constexpr int kWidth = 2400, kHeight = 1080;
    Bitmap detail = Bitmap::Blank(64, 32);
    for (int y = 0; y < detail.height; ++y) {
        for (int x = 0; x < detail.width; ++x)
            detail.Set(x, y, Color{(x * 37 % 11) / 10.0f, (y * 53 % 7) / 6.0f, ((x + y) % 5) / 4.0f, 1});
    }
    const Texture backdrop = Texture::FromBitmap(detail, {.name = "backdrop"});
    Bitmap letters = Bitmap::Blank(670, 180);
    for (int y = 64; y < 128; ++y) {
        for (const int left : {160, 480}) {
            for (int x = left; x < left + 16; ++x) letters.Set(x, y, Color{0.9f, 0.7f, 0.2f, 1});
        }
    }
    const Texture logo = Texture::FromBitmap(letters, {.name = "logo"});
    DrawList list;
    list.AddQuad(backdrop, MakeQuad({}, {0, -0.00543212891f, kWidth, kHeight + 0.0108642578f}, kWhole, kWhite));
    list.AddQuad(logo, MakeQuad({}, {924, 785, 552, 148}, kWhole, kWhite));
    window.GetRenderer().DrawToBitmap(list, kWidth, kHeight);
    ASSERT_TRUE(logo.State()->rows.cells);
    EXPECT_THAT(window.GetRenderer().DrawToBitmap(list, kWidth, kHeight), PaintsAs(Unoptimised(list, kWidth, kHeight)));
}

// As a frame whose masked parts are drawn apart from the rest asks about its list once for each part.
TEST_F(HiddenPartsTest, AskedAgainItAnswersAsBeforeUnlessTheListOrWhatIsKnownOfItsPicturesChanged) {
    HiddenParts asked;
    for (const float scroll : {0.0f, 0.0f, 37.5f, 0.0f}) {
        const DrawList list = Backdrop(scroll);
        HiddenParts fresh;
        ASSERT_EQ(asked.LeaveOut(list), fresh.LeaveOut(list));
        EXPECT_EQ(Area(asked.Visible(), hill), Area(fresh.Visible(), hill)) << scroll;
    }
    const DrawList list = Backdrop(0);
    const RowCoverage rows = std::exchange(ground.State()->rows, {});  // as before its pixels are known
    ASSERT_TRUE(asked.LeaveOut(list));
    const double unknown = Area(asked.Visible(), sky);
    ground.State()->rows = rows;
    ASSERT_TRUE(asked.LeaveOut(list));
    EXPECT_LT(Area(asked.Visible(), sky), unknown - kSize) << "once they are known, the ground hides the sky";
}

// As a battle's frames, each asking about its window's list and a target's: the cut of a run as before is kept, and
// serves only where its triangles, what lies in front of them and what is known of their pictures are as they were.
TEST_F(HiddenPartsTest, ARunCutAsBeforeIsLeftAsAFreshQuestionLeavesIt) {
    const auto list = [&](float scroll, float groundY, bool shapeFirst) {
        DrawList made;
        if (shapeFirst) made.AddQuad(back, MakeQuad({}, {5, 5, 40, 40}, kWhole, kWhite));
        made.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        for (const float x : {-scroll, kSize - scroll})
            made.AddQuad(hill, MakeQuad({}, {x, 0, kSize, kSize}, kWhole, Color{1, 0.9f, 0.8f, 1}));
        made.AddQuad(ground, MakeQuad({}, {0, groundY, kSize, kSize}, kWhole, kWhite));
        return made;
    };
    const struct {
        float scroll, groundY;
        bool shapeFirst, groundKnown;
        const char* what;
    } questions[] = {
        {0, -20, false, true, "first"},
        {0, -20, true, true, "the same runs after another, their indices moved"},
        {37.5f, -20, false, true, "the hills moved"},
        {37.5f, -60, false, true, "only what lies in front of them moved"},
        {0, -20, false, true, "as at first"},
        {0, -20, false, false, "nothing known of the ground's picture"},
        {0, -20, false, true, "the ground's picture known again"},
    };
    HiddenParts asked;
    const RowCoverage rows = ground.State()->rows;
    for (const auto& question : questions) {
        ground.State()->rows = question.groundKnown ? rows : RowCoverage{};
        const DrawList shown = list(question.scroll, question.groundY, question.shapeFirst);
        HiddenParts fresh;
        ASSERT_EQ(asked.LeaveOut(shown), fresh.LeaveOut(shown)) << question.what;
        EXPECT_TRUE(SameTriangles(asked.Visible(), fresh.Visible())) << question.what;
        // Asked about another list in between, as about a target's.
        asked.LeaveOut(list(question.scroll + 3, question.groundY + 5, !question.shapeFirst));
    }
    ground.State()->rows = rows;
}

// Gives the block last freed out again at once, as an allocator may for the next object of its size.
struct FreedBlock {
    static inline void* block = nullptr;
    static inline std::size_t size = 0;
};
template <class T>
struct ReusingAllocator {
    using value_type = T;
    ReusingAllocator() = default;
    template <class U>
    explicit ReusingAllocator(const ReusingAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (FreedBlock::block && FreedBlock::size == n * sizeof(T))
            return static_cast<T*>(std::exchange(FreedBlock::block, nullptr));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        ::operator delete(std::exchange(FreedBlock::block, p));
        FreedBlock::size = n * sizeof(T);
    }
    bool operator==(const ReusingAllocator&) const = default;
};

// As a render target painted anew between two questions about a list that shows it the same: its coverage is measured
// again, its cells perhaps where the old ones lay.
TEST_F(HiddenPartsTest, AskedAgainItTellsCoverageMeasuredAnewFromWhatItWas) {
    const Texture pane = Texture::FromBitmap(Rows("++++"), {.name = "pane"});
    DrawList list;
    list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    list.AddQuad(pane, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    const auto opaqueCells = [](CellCoverage::Texels texels) {
        return std::allocate_shared<CellCoverage>(ReusingAllocator<CellCoverage>(), CellCoverage{{}, {texels}});
    };
    HiddenParts asked;
    const auto ask = [&](RowCoverage rows, const char* measured) {
        pane.State()->rows = std::move(rows);
        HiddenParts fresh;
        ASSERT_EQ(asked.LeaveOut(list), fresh.LeaveOut(list)) << measured;
        EXPECT_EQ(Area(asked.Visible(), sky), Area(fresh.Visible(), sky)) << measured;
        EXPECT_EQ(Area(asked.Visible(), pane), Area(fresh.Visible(), pane)) << measured;
    };
    ask({.height = 4, .width = 4, .cells = opaqueCells({0, 0, 4, 2})}, "opaque below");
    pane.State()->rows = {};
    ask({.height = 4, .width = 4, .cells = opaqueCells({0, 1, 4, 4})}, "opaque above, where the last cells lay");
    ask({.height = 4, .clearBelow = 1, .width = 4}, "a row clear");
    ask({.height = 4, .clearBelow = 3, .width = 4}, "three rows clear");
}

TEST_F(HiddenPartsTest, AQuadsClearRowsLeaveTheOtherQuadsOfItsRunWhole) {
    DrawList list;
    list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    // The second hill's opaque row lies where the first one's are clear.
    list.AddQuad(hill, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    list.AddQuad(hill, MakeQuad({}, {40, 150, 90, 90}, kWhole, kWhite));
    ASSERT_EQ(list.Runs().size(), 2u);
    EXPECT_THAT(window.GetRenderer().DrawToBitmap(list, kSize, kSize), PaintsAs(Unoptimised(list)));
}

// As a unit's figure, posed into a picture of its own with room round it.
TEST_F(HiddenPartsTest, ATargetIsClearRoundAllThatItsPicturePaints) {
    DrawList figure;
    figure.AddQuad(hill, MakeQuad({}, {30, 100.5f, 120, 50}, kWhole, kWhite));
    const Texture target = Texture::Snapshot(kSize, kSize, figure);
    for (const Rect shown : {Rect{10, 0, kSize, kSize}, Rect{-20.5f, 7, kSize * 1.5f, kSize}}) {
        DrawList list;
        list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        list.AddQuad(target, MakeQuad({}, shown, kWhole, kWhite));
        // Mirrored, as a unit facing the other way.
        list.AddQuad(target, MakeQuad({}, {kSize, 0, -kSize, kSize}, kWhole, kWhite));
        const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
        const RowCoverage& rows = target.State()->rows;
        EXPECT_EQ(std::tie(rows.height, rows.clearBelow, rows.clearAbove), std::tuple(kSize, 99, kSize - 151 - 1));
        EXPECT_EQ(std::tie(rows.width, rows.clearLeft, rows.clearRight), std::tuple(kSize, 29, kSize - 150 - 1));
        HiddenParts hidden;
        ASSERT_TRUE(hidden.LeaveOut(list));
        // Each copy keeps its painted rows and columns, with a pixel's rim on every side.
        if (shown.x == 10) EXPECT_NEAR(Area(hidden.Visible(), target), 2 * (151 - 99 + 3) * (150 - 29 + 3), kSize);
        EXPECT_THAT(drawn, PaintsAs(Unoptimised(list))) << shown.x;
    }
}

// As a battle's light over its layers: a large target whose picture is a turned shaft, clear beside it.
TEST_F(HiddenPartsTest, ALargeTargetIsClearInTheCellsThatNoShapeOfItsPictureReaches) {
    DrawList shaft;
    shaft.AddQuad(hill, MakeQuad(Transform2D::From({512, 128}, 20), {-40, -200, 80, 400}, kWhole, kWhite));
    // Specks in its corners, so that no row or column of it is clear.
    shaft.AddSprite({}, {}, {0, 0, 4, 4}, kWhite);
    shaft.AddSprite({}, {}, {1020, 252, 4, 4}, kWhite);
    const Texture light = Texture::Snapshot(1024, 256, shaft);
    DrawList list;
    list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    list.AddQuad(light, MakeQuad({}, {-384.5f, 0, 1024, kSize}, kWhole, kWhite));
    const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
    ASSERT_TRUE(light.State()->rows.cells);
    HiddenParts hidden;
    ASSERT_TRUE(hidden.LeaveOut(list));
    // The shaft leans across a third of the window at most; the cells beside it are left out.
    EXPECT_LT(Area(hidden.Visible(), light), 0.6 * kSize * kSize);
    EXPECT_THAT(drawn, PaintsAs(Unoptimised(list)));
}

// As a battle's layer kept for a pan: a target of one picture in two tiles, which knows the clear and opaque cells of
// that picture where its tiles show them, so that what it hides and what it shows clear are left out of a frame.
TEST_F(HiddenPartsTest, ATargetOfOnePictureKnowsItsClearAndOpaqueCells) {
    const Texture cliffs = Texture::FromBitmap(Cliffs(), {.name = "cliffs"});
    DrawList layer;
    for (const float x : {0.0f, 1024.0f}) layer.AddQuad(cliffs, MakeQuad({}, {x, 0, 1024, kSize}, kWhole, kWhite));
    const Texture kept = Texture::Snapshot(1536, kSize, layer);
    for (const float x : {0.0f, -37.0f, -1024.0f}) {
        DrawList list;
        list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        list.AddQuad(kept, MakeQuad({}, {x, 0, 1536, kSize}, kWhole, kWhite));
        list.AddQuad(hill, MakeQuad({}, {-10.5f, 0, kSize, kSize}, kWhole, kWhite));
        const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
        const RowCoverage& rows = kept.State()->rows;
        ASSERT_TRUE(rows.cells && !rows.cells->opaque.empty() && !rows.cells->clear.empty());
        HiddenParts hidden;
        ASSERT_TRUE(hidden.LeaveOut(list));
        // As the cliffs' own picture drawn there: their opaque cells 96 up the target, clear ones above.
        EXPECT_LT(Area(hidden.Visible(), sky), kSize * kSize - 0.75 * kSize * 95) << x;
        EXPECT_LT(Area(hidden.Visible(), kept), kSize * kSize - 0.3 * kSize * 160) << x;
        EXPECT_THAT(drawn, PaintsAs(Unoptimised(list))) << "at " << x;
    }
}

// As a HUD's kept picture: an opaque panel with translucent and turned shapes over it stays opaque under them, since
// each blends over what it covers, and hides what the target is laid over there.
TEST_F(HiddenPartsTest, ATargetOfManyRunsKnowsWhereTheyPaintOpaque) {
    DrawList hud;
    hud.AddQuad(back, MakeQuad({}, {0, 0, 600, 200}, kWhole, kWhite));
    hud.AddQuad(hill, MakeQuad({}, {100, 50, 200, 100}, kWhole, kWhite));
    hud.AddQuad(ground, MakeQuad(Transform2D::From({400, 100}, 30), {-50, -50, 100, 100}, kWhole, kWhite));
    const Texture kept = Texture::Snapshot(1024, kSize, hud);
    DrawList list;
    list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    list.AddQuad(kept, MakeQuad({}, {-100, 0, 1024, kSize}, kWhole, kWhite));
    const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
    const RowCoverage& rows = kept.State()->rows;
    ASSERT_TRUE(rows.cells && !rows.cells->opaque.empty());
    HiddenParts hidden;
    ASSERT_TRUE(hidden.LeaveOut(list));
    EXPECT_LT(Area(hidden.Visible(), sky), kSize * kSize - 0.75 * kSize * 190);
    EXPECT_THAT(drawn, PaintsAs(Unoptimised(list)));
}

// A HUD's kept picture of many runs claims no opaque rectangle where it is not opaque as it now stands: painted anew
// with its plate translucent, clipped or gone, or laid over the window faded, tinted, moved by part of a pixel, shrunk,
// or smaller than the window.
TEST_F(HiddenPartsTest, AKeptPictureOfManyRunsHidesOnlyWhereItIsOpaqueNow) {
    enum class Plate { Opaque, Translucent, Clipped, Gone };
    Plate plate = Plate::Opaque;
    const Texture kept = Texture::Target(1024, kSize, [&](DrawList& hud) {
        if (plate == Plate::Clipped) hud.PushClip({0, 0, 600, 60});
        if (plate != Plate::Gone)
            hud.AddQuad(
                back, MakeQuad({}, {0, 0, 600, 200}, kWhole, kWhite.WithAlpha(plate == Plate::Translucent ? 0.5f : 1)));
        if (plate == Plate::Clipped) hud.PopClip();
        hud.AddQuad(hill, MakeQuad({}, {100, 50, 200, 100}, kWhole, kWhite));
        hud.AddSprite({}, {}, {300, 20, 40, 40}, kWhite.WithAlpha(0.3f));
    });
    struct Case {
        Plate plate;
        Rect placed;
        bool hides;
        Color color = kWhite;
    };
    const Rect over{-100, 0, 1024, kSize};
    const Case cases[] = {{Plate::Opaque, over, true},
                          {Plate::Translucent, over, false},
                          {Plate::Clipped, over, true},
                          {Plate::Gone, over, false},
                          {Plate::Opaque, over, false, kWhite.WithAlpha(0.6f)},
                          {Plate::Opaque, over, true, Color{1, 0.3f, 0.2f, 1}},
                          {Plate::Opaque, {-99.5f, 0.5f, 1024, kSize}, true},
                          {Plate::Opaque, {10, 10, 128, 64}, false},
                          {Plate::Opaque, {40, -30, 1024, kSize}, true}};
    for (const Case& shown : cases) {
        plate = shown.plate;
        DrawList list;
        list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        list.AddQuad(kept, MakeQuad({}, shown.placed, kWhole, shown.color));
        const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
        HiddenParts hidden;
        const bool hides = hidden.LeaveOut(list) && Area(hidden.Visible(), sky) < kSize * kSize - 1;
        EXPECT_EQ(hides, shown.hides) << static_cast<int>(shown.plate) << " at " << shown.placed.x;
        EXPECT_THAT(drawn, PaintsAs(Unoptimised(list))) << static_cast<int>(shown.plate) << " at " << shown.placed.x;
    }
}

// A kept picture, alone or in an atlas as the figures' are, that shows another target painted anew in the same frame
// hides what lies under it only where that target is opaque now, not where it was when last painted.
TEST_F(HiddenPartsTest, AKeptPictureOfATargetPaintedAnewHidesOnlyWhereThatIsOpaqueNow) {
    const TargetAtlas atlas(2048);
    for (const bool inAtlas : {false, true}) {
        float alpha = 1;
        const Texture plate = Texture::Target(1024, kSize, [&](DrawList& picture) {
            picture.AddQuad(back, MakeQuad({}, {0, 0, 600, 200}, kWhole, kWhite.WithAlpha(alpha)));
        });
        const Texture::Painter paint = [&](DrawList& hud) {
            hud.AddQuad(plate, MakeQuad({}, {0, 0, 1024, kSize}, kWhole, kWhite));
            hud.AddQuad(hill, MakeQuad({}, {100, 50, 200, 100}, kWhole, kWhite));
        };
        const Texture kept = inAtlas ? atlas.Target(1024, kSize, paint) : Texture::Target(1024, kSize, paint);
        for (const float shown : {1.0f, 0.5f, 1.0f, 0.0f}) {
            alpha = shown;
            DrawList list;
            list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
            list.AddQuad(kept, MakeQuad({}, {-100, 0, 1024, kSize}, kWhole, kWhite));
            const Bitmap drawn = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
            HiddenParts hidden;
            const bool hides = hidden.LeaveOut(list) && Area(hidden.Visible(), sky) < kSize * kSize - 1;
            const std::string at = (inAtlas ? "in an atlas, alpha " : "alone, alpha ") + std::to_string(shown);
            EXPECT_EQ(hides, shown == 1) << at;
            EXPECT_THAT(drawn, PaintsAs(Unoptimised(list))) << at;
        }
    }
}

// A layer reaching past the target, as a battle's do while they pan, or a figure's turned part, with opaque shapes in
// front that meet one of its triangles and not the other: the pixels on its diagonal are painted still, once each.
TEST_F(HiddenPartsTest, WhatLiesInFrontLeavesNoPixelOnAQuadsDiagonalBare) {
    for (const bool turned : {false, true}) {
        int bare = 0;
        for (int shift = 0; shift < 40; ++shift) {
            DrawList list;
            const float x = -4.8f - 0.37f * static_cast<float>(shift);
            const Transform2D turn =
                Transform2D::From({kSize / 2.0f, kSize / 2.0f}, 0.3f + 0.05f * static_cast<float>(shift), {1, 1});
            list.AddQuad(sky, turned ? MakeQuad(turn, {-kSize, -kSize, 2 * kSize, 2 * kSize}, kWhole, kWhite)
                                     : MakeQuad({}, {x, -4.8f, kSize + 25.6f, kSize + 9.6f}, kWhole, kWhite));
            for (int i = 0; i < 6; ++i) {
                const float left = static_cast<float>((shift * 53 + i * 71) % 220);
                const float bottom = static_cast<float>((shift * 29 + i * 97) % 220);
                list.AddSprite({}, {}, {left, bottom, 17 + static_cast<float>(i % 3) * 9, 13}, Color{1, 0, 0, 1});
            }
            const Bitmap picture = window.GetRenderer().DrawToBitmap(list, kSize, kSize);
            for (int py = 0; py < kSize; ++py) {
                for (int px = 0; px < kSize; ++px) bare += picture.At(px, py).r < 0.05f ? 1 : 0;
            }
        }
        EXPECT_EQ(bare, 0) << (turned ? "turned" : "upright");
    }
}

TEST_F(HiddenPartsTest, NothingIsLeftOutUnderWhatIsTranslucentTurnedMaskedOrShrunk) {
    const auto leavesOutSky = [this](const std::function<void(DrawList&)>& front) {
        DrawList list;
        list.AddQuad(back, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
        front(list);
        HiddenParts hidden;
        return hidden.LeaveOut(list) && Area(hidden.Visible(), back) < kSize * kSize - 1;
    };
    const Quad whole = MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite);
    EXPECT_TRUE(leavesOutSky([&](DrawList& list) { list.AddQuad(sky, whole); }));
    EXPECT_FALSE(leavesOutSky([&](DrawList& list) {
        list.AddQuad(sky, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite.WithAlpha(0.98f)));
    }));
    EXPECT_FALSE(leavesOutSky([&](DrawList& list) { list.AddQuad(sky, whole, Blend::Additive); }));
    EXPECT_FALSE(leavesOutSky([&](DrawList& list) {
        list.AddQuad(sky, MakeQuad(Transform2D::From({128, 128}, 10), {-200, -200, 400, 400}, kWhole, kWhite));
    }));
    EXPECT_FALSE(leavesOutSky([&](DrawList& list) {
        list.BeginMask();
        list.AddQuad(hill, whole);
        list.EndMask();
        list.AddQuad(sky, whole);
        list.PopMask();
    }));
    // The ground's opaque band tells nothing of its mipmaps, which mix it with the clear rows.
    EXPECT_FALSE(
        leavesOutSky([&](DrawList& list) { list.AddQuad(ground, MakeQuad({}, {0, 0, kSize, 2}, kWhole, kWhite)); }));
}

TEST_F(HiddenPartsTest, LargeOpaqueShapesAndTargetsPaintWithoutBlending) {
    DrawList list = Backdrop(10);
    list.AddSprite({}, {}, {0, 0, 8, 8}, kWhite);  // too small to be worth a call of its own
    Batcher batcher(1);
    batcher.Sort(list);
    std::vector<bool> blended;
    for (const Batcher::Batch& batch : batcher.Batches()) blended.push_back(batch.blended);
    EXPECT_THAT(blended, testing::ElementsAre(false, true, true, true));

    const Texture target = Texture::Snapshot(kSize, kSize, Backdrop(10));
    DrawList shown;
    shown.AddQuad(target, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    window.GetRenderer().DrawToBitmap(shown, kSize, kSize);
    EXPECT_TRUE(target.State()->rows.IsOpaque());
    const Texture clear = Texture::Snapshot(kSize, kSize, [] {
        DrawList part;
        part.AddSprite({}, {}, {0, 0, kSize, kSize - 1}, kWhite);
        return part;
    }());
    shown.AddQuad(clear, MakeQuad({}, {0, 0, kSize, kSize}, kWhole, kWhite));
    window.GetRenderer().DrawToBitmap(shown, kSize, kSize);
    EXPECT_FALSE(clear.State()->rows.IsOpaque());
}

}  // namespace
}  // namespace qv
