#include "engine/render/merged_sheets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text/text_layout.h"
#include "support/pictures.h"

namespace qv {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr DrawList::Scissor kSurface{0, 0, kWidth, kHeight};

void Fill(DrawList& list, Rect rect, Color color) { list.AddSprite({}, {}, rect, color); }

// A ground of many colours, so that every rounding of the blend shows.
Texture Ground() {
    static const Texture& ground = *new Texture(Texture::Generate(kWidth, kHeight, [](int x, int y) {
        return Color{static_cast<float>(x) / kWidth, static_cast<float>(y) / kHeight, (x * y % 17) / 16.0f, 1};
    }));
    return ground;
}

// Sheets over all of the surface but a strip, each shifted as a shaken screen's flash is, with texts between them and
// a square after the last.
DrawList Flashes(const std::vector<Vec2>& shifts) {
    DrawList list;
    list.AddQuad(Ground(), MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
    const Color colours[] = {{1, 0.5f, 0.2f, 0.12f}, {0.2f, 0.4f, 1, 0.2f}, {1, 1, 0.9f, 0.07f}};
    int i = 0;
    for (const Vec2 shift : shifts) {
        Fill(list, {shift.x, shift.y, kWidth, kHeight}, colours[i % 3]);
        TextLayout(i % 2 ? "7" : "12", {.size = 12}, {20.0f + 12 * i, 20, 30, 16}).Draw(list, {}, {});
        ++i;
    }
    Fill(list, {70, 40, 12, 12}, {0, 1, 0, 0.6f});
    return list;
}

// Laid over one another outside what lies between them, the sheets paint a rounding from what each would, and most
// pixels once.
TEST(MergedSheets, SheetsOutsideWhatLiesBetweenThemArePaintedOnce) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    for (const auto& shifts : {std::vector<Vec2>{{3, -2}, {-4, 1}}, std::vector<Vec2>{{0, 0}, {2, 3}, {-1, -1}}}) {
        const DrawList list = Flashes(shifts);
        DrawList merged = list;
        ASSERT_TRUE(MergeSheets(merged, kSurface));
        const Bitmap expected = renderer.DrawToBitmap(list, kWidth, kHeight);
        const Bitmap shown = renderer.DrawToBitmap(merged, kWidth, kHeight);
        EXPECT_LE(test::LargestDifference(shown, expected), 1) << shifts.size();
        const float sheets = kWidth * kHeight * static_cast<float>(shifts.size());
        EXPECT_LT(test::AreaShowing(merged, {}), 0.6f * sheets);
        EXPECT_GT(test::AreaShowing(list, {}), 0.95f * sheets);
    }
}

// Sheets within clips of their own, or that only overlap where the others reach, with a turned half-clear picture or a
// clipped one between them: each pixel shows what the sheets painted apart do, a rounding from it.
TEST(MergedSheets, ClippedSheetsAndTurnedOrClippedShapesBetweenShowAsTheyWould) {
    Window window{{.offscreen = true}};
    Renderer& renderer = window.GetRenderer();
    const auto ground = [] {
        DrawList list;
        list.AddQuad(Ground(), MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite));
        return list;
    };
    const Color red{1, 0.3f, 0.1f, 0.2f}, blue{0.1f, 0.4f, 1, 0.15f};
    DrawList clipped = ground();
    clipped.PushClip({0, 0, kWidth - 10, kHeight});
    Fill(clipped, {0, 0, kWidth, kHeight}, red);
    clipped.PopClip();
    clipped.AddQuad(Ground(), MakeQuad(Transform2D::From({40, 30}, 35), {-10, -6, 20, 12}, test::kWholeTexture,
                                       kWhite.WithAlpha(0.5f)));
    clipped.PushClip({0, 6, kWidth, kHeight - 6});
    Fill(clipped, {-4, 0, kWidth + 8, kHeight}, blue);
    clipped.PopClip();

    DrawList overlapping = ground();
    Fill(overlapping, {-12, 0, kWidth, kHeight}, red);
    overlapping.PushClip({50, 10, 30, 20});
    overlapping.AddQuad(Ground(), MakeQuad({}, {30, 0, 60, 60}, test::kWholeTexture, kWhite.WithAlpha(0.6f)));
    overlapping.PopClip();
    Fill(overlapping, {12, 0, kWidth, kHeight}, blue);
    TextLayout("7", {.size = 12}, {4, 40, 12, 16}).Draw(overlapping, {}, {});
    Fill(overlapping, {0, -8, kWidth, kHeight}, red);
    for (const auto& [what, list] : {std::pair{"clipped", &clipped}, std::pair{"overlapping", &overlapping}}) {
        DrawList merged = *list;
        ASSERT_TRUE(MergeSheets(merged, kSurface)) << what;
        const Bitmap expected = renderer.DrawToBitmap(*list, kWidth, kHeight);
        EXPECT_LE(test::LargestDifference(renderer.DrawToBitmap(merged, kWidth, kHeight), expected), 1) << what;
    }
}

// What a list was before its sheets were laid together is kept nowhere once the list goes, its pictures with it: a
// shake's last flashes would otherwise hold the fight's pictures after it.
TEST(MergedSheets, KeepsNothingOfAListItRewrote) {
    auto painted = std::make_shared<int>(0);
    const std::weak_ptr<int> held = painted;
    {
        const Texture picture = Texture::Target(8, 8, [painted](DrawList&) {});
        painted.reset();
        DrawList list = Flashes({{3, -2}, {-4, 1}});
        list.AddQuad(picture, MakeQuad({}, {40, 10, 8, 8}, test::kWholeTexture, kWhite));
        ASSERT_TRUE(MergeSheets(list, kSurface));
    }
    EXPECT_TRUE(held.expired());
}

// A list with one sheet, with shapes between its sheets that reach all of them, or with a mask between, is left.
TEST(MergedSheets, ListsWithNothingToGainAreLeft) {
    DrawList one = Flashes({{0, 0}});
    EXPECT_FALSE(MergeSheets(one, kSurface));

    DrawList covered = Flashes({});
    Fill(covered, {0, 0, kWidth, kHeight}, {1, 0, 0, 0.2f});
    covered.AddQuad(Ground(), MakeQuad({}, {0, 0, kWidth, kHeight}, test::kWholeTexture, kWhite.WithAlpha(0.5f)));
    Fill(covered, {0, 0, kWidth, kHeight}, {0, 0, 1, 0.2f});
    EXPECT_FALSE(MergeSheets(covered, kSurface));

    DrawList masked = Flashes({});
    Fill(masked, {0, 0, kWidth, kHeight}, {1, 0, 0, 0.2f});
    masked.BeginMask();
    masked.AddQuad(Ground(), MakeQuad({}, {4, 4, 8, 8}, test::kWholeTexture, kWhite));
    masked.EndMask();
    masked.AddQuad(Ground(), MakeQuad({}, {0, 0, 20, 20}, test::kWholeTexture, kWhite));
    masked.PopMask();
    Fill(masked, {0, 0, kWidth, kHeight}, {0, 0, 1, 0.2f});
    EXPECT_FALSE(MergeSheets(masked, kSurface));
}

}  // namespace
}  // namespace qv
