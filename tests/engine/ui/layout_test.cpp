/*
 * Checks the places and sizes that canvas scaling, anchored placements, rows, columns, grids and
 * fitters give to widgets. The tests build a small tree under a fresh overlay root and compare
 * BoxOf with numbers worked out by hand for a root of 1920 by 1080 units. BoxOf brings the layout
 * up to date itself, so a test can change a text, a size or the screen and read the result at
 * once.
 */
#include "engine/ui/ui.h"
#include "support/test_time.h"

namespace qv {
namespace {

// From the parent's top-left corner, y down: x, y, width, height.
std::array<int, 4> BoxOf(const Widget& widget) {
    Layout::Update();
    const Rect own = widget->LocalRect();
    const Rect outer = widget->Parent()->LocalRect();
    const Vec2 at = widget->LocalPosition();
    // Local y grows upward, so the distance down is the parent's top less the widget's own top
    // edge.
    return {RoundToInt(at.x + own.Left() - outer.Left()), RoundToInt(outer.Top() - at.y - own.Top()),
            RoundToInt(own.width), RoundToInt(own.height)};
}

class LayoutTest : public testing::Test {
protected:
    using Box = std::array<int, 4>;
    Widget root = Widget::Overlay("Root", 0);
};

TEST_F(LayoutTest, ACanvasCoversAScreenOfAnyShape) {
    struct Case {
        Vec2 screen;
        float match;
        Vec2 units;
    };
    // Match 0.5 scales by the geometric mean of both ratios: sqrt(1024/1920 * 768/1080) = 0.61584,
    // and 1024/0.61584 is about 1662.8 units. kExpand takes the smaller ratio, 1024/1920, so that
    // 768 pixels become 1440 units.
    for (const Case& c : {Case{{1280, 720}, 0.5f, {1920, 1080}}, Case{{2400, 1080}, 1, {2400, 1080}},
                          Case{{2400, 1080}, 0, {1920, 864}}, Case{{1024, 768}, 0.5f, {1662.8, 1247.1}},
                          Case{{1024, 768}, Canvas::kExpand, {1920, 1440}}}) {
        root.Canvas(0, c.match);
        Screen::SetSize(c.screen);
        test::StepFrames();
        EXPECT_LT(Distance(root->Size(), c.units), 0.1f);
        EXPECT_LT(Distance(root->WorldRect().Max(), c.screen) + root->WorldRect().Min().Length(), 0.1f);
    }
}

TEST_F(LayoutTest, PlacementsMeanWhatTheySay) {
    // Offsets are y up: -10 from the top edge is 10 down, and 30 from the bottom gives 1080 - 50 -
    // 30 = 1000 below.
    EXPECT_EQ(BoxOf(root.Add("A").Top({200, 50}, {0, -10})), (Box{860, 10, 200, 50}));
    EXPECT_EQ(BoxOf(root.Add("B").BottomRight({200, 50}, {-20, 30})), (Box{1700, 1000, 200, 50}));
    EXPECT_EQ(BoxOf(root.Add("C").Stretch({1, 2, 3, 4})), (Box{1, 2, 1916, 1074}));
    EXPECT_EQ(BoxOf(root.Add("D").AlongBottom(40, 5, 10)), (Box{10, 1035, 1900, 40}));
    EXPECT_EQ(BoxOf(root.Add("E").AlongRight(40, -5, 10)), (Box{1875, 10, 40, 1060}));
    EXPECT_EQ(BoxOf(root.Add("F").Box(7, 8, 9, 10)), (Box{7, 8, 9, 10}));
}

TEST_F(LayoutTest, ARowSharesItsRoomByItsOptions) {
    struct Case {
        LineOptions options;
        Box first, second;
    };
    // The first row holds 100 + 20 + 200 = 320 of 500, so it starts at 90. Expanding without
    // control shares the spare 200 as slots and centres each child in its own. The last case
    // leaves 150 for a preferred 300, so both widths are halved.
    const Case cases[] = {
        {{.spacing = 20}, {90, 30, 100, 40}, {210, 20, 200, 60}},
        {{.align = Align::BottomLeft, .padding = 5, .reverse = true}, {205, 55, 100, 40}, {5, 35, 200, 60}},
        {{.expandWidth = true}, {50, 30, 100, 40}, {250, 20, 200, 60}},
        {{.controlWidth = true, .controlHeight = true, .expandWidth = true, .expandHeight = true},
         {0, 0, 200, 100},
         {200, 0, 300, 100}},
        {{.padding = {175, 0}, .controlWidth = true}, {175, 30, 50, 40}, {225, 20, 100, 60}},
    };
    for (const Case& c : cases) {
        Widget row = root.Add("Row").Centered({500, 100}).Row(c.options);
        Widget first = row.Add("First").Preferred({100, 40});
        // Neither this nor the badge may take room or add a gap: with spacing 20 the second box
        // starts just 20 past the first.
        row.Add("Hidden").Hidden();
        row.Add("Badge").IgnoreLayout();
        Widget second = row.Add("Second").Preferred({200, 60});
        EXPECT_EQ(BoxOf(first), c.first);
        EXPECT_EQ(BoxOf(second), c.second);
    }
}

TEST_F(LayoutTest, AChangeDeepInAListReachesItsFitter) {
    const LineOptions stack{.spacing = 10, .controlWidth = true, .controlHeight = true, .expandWidth = true};
    Widget list = root.Add("List").Top({300, 0}).Column(stack).FitHeight();
    Ref<Text> text = list.Add("Card").Column(stack).Add("Text").Text("short");
    Widget footer = list.Add("Footer").Preferred({-1, 50});
    const int oneLine = BoxOf(text)[3];

    text->SetText("a text that is long enough to need several lines at this width");
    EXPECT_GT(BoxOf(text)[3], 2 * oneLine);
    EXPECT_EQ(BoxOf(footer), (Box{0, BoxOf(text)[3] + 10, 300, 50}));
    // The list must lose the gap along with the footer.
    footer.Destroy();
    EXPECT_EQ(BoxOf(list)[3], BoxOf(text)[3]);
}

TEST_F(LayoutTest, AGridReflowsWhenTheScreenNarrows) {
    Widget grid = root.Canvas(0, 1).Add("Grid").AlongTop(0).Grid({.cell = {400, 100}, .spacing = {20, 10}}).FitHeight();
    for (int i = 0; i < 5; ++i) grid.Add(std::to_string(i));
    // Four cells and three gaps take 1660 of 1920, so the fifth cell opens the second row. At 900
    // wide only two fit, and three rows need 3 * 100 + 2 * 10 = 320.
    EXPECT_EQ(BoxOf(grid["4"]), (Box{0, 110, 400, 100}));
    Screen::SetSize({900, 1080});
    EXPECT_EQ(BoxOf(grid["3"]), (Box{420, 110, 400, 100}));
    EXPECT_EQ(BoxOf(grid)[3], 320);
}

TEST_F(LayoutTest, AspectFittersFollowTheirParent) {
    Widget frame = root.Add("Frame").Centered({400, 100});
    Widget fit = frame.Add("Fit").Aspect(2, AspectMode::FitInParent);
    Widget cover = frame.Add("Cover").Aspect(2, AspectMode::CoverParent);
    EXPECT_EQ(BoxOf(fit), (Box{100, 0, 200, 100}));
    frame.Size({400, 400});
    EXPECT_EQ(BoxOf(fit), (Box{0, 100, 400, 200}));
    EXPECT_EQ(BoxOf(cover), (Box{-200, 0, 800, 400}));
}

TEST_F(LayoutTest, AChangeElsewhereLeavesAnAnimatedChildAlone) {
    Widget shaking = root.Add("Row").Row().Add("Item");
    // The row's first layout has to be over before the item is moved by hand, or it would put the
    // item back.
    test::StepFrames();
    shaking.Position({7, 7});
    root.Add("Other").Column().Add("Text").Text("new");
    test::StepFrames();
    EXPECT_EQ(shaking->Position(), Vec2(7, 7));
}

TEST_F(LayoutTest, WhatWasBuiltHiddenIsLaidOutWhenShown) {
    Widget page = root.Add("Page").Hidden();
    Widget item = page.Add("Row").Centered({500, 100}).Row({.align = Align::Right}).Add("Item");
    // Frames pass while the page is hidden, so showing it must itself bring on the layout.
    test::StepFrames();
    page.Active(true);
    EXPECT_EQ(BoxOf(item), (Box{400, 0, 100, 100}));
}

}  // namespace
}  // namespace qv
