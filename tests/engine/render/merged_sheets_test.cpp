#include "engine/render/merged_sheets.h"

#include <gtest/gtest.h>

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
