// What an image draws ahead of a sprite that it is to show, for its pictures to be read before the frame that shows it,
// is what it draws once it shows that sprite: the same quads, read from the same texels.
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/assets.h"
#include "engine/render/draw_list.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv {
namespace {

using ImageAheadTest = test::GameTest;

DrawList Frame() {
    test::StepFrames();
    DrawList list;
    Canvas::DrawAll(list);
    return list;
}

// `shown` as it lies moved by `offset`.
void ExpectSameDraw(const DrawList& ahead, const DrawList& shown, const std::string& what, Vec2 offset = {}) {
    ASSERT_EQ(ahead.Runs().size(), shown.Runs().size()) << what;
    for (std::size_t i = 0; i < shown.Runs().size(); ++i)
        EXPECT_EQ(ahead.Runs()[i].texture.State(), shown.Runs()[i].texture.State()) << what;
    ASSERT_EQ(ahead.Vertices().size(), shown.Vertices().size()) << what;
    for (std::size_t i = 0; i < shown.Vertices().size(); ++i) {
        const DrawList::PackedVertex& a = ahead.Vertices()[i];
        const DrawList::PackedVertex& b = shown.Vertices()[i];
        EXPECT_FLOAT_EQ(a.x, b.x + offset.x) << what << ", corner " << i;
        EXPECT_FLOAT_EQ(a.y, b.y + offset.y) << what << ", corner " << i;
        EXPECT_FLOAT_EQ(a.u, b.u) << what << ", corner " << i;
        EXPECT_FLOAT_EQ(a.v, b.v) << what << ", corner " << i;
    }
}

// An icon fitted towards its pivot, a sliced bar, a half-filled picture and a plain one, each drawn ahead of another
// sprite of the same page of sprites, or of another page.
TEST_F(ImageAheadTest, DrawsAheadWhatItDrawsOnceItShowsTheSprite) {
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        Widget (*make)(const Widget& root, const char* sprite);
    };
    const Case cases[] = {
        {"an icon", "icon/element_water", "icon/element_fire",
         [](const Widget& root, const char* sprite) { return root.Add("Icon").Centered({90, 40}).Icon(sprite); }},
        {"a sliced bar", "ui/bar_blue", "ui/bar_yellow",
         [](const Widget& root, const char* sprite) { return root.Add("Bar").Centered({300, 16}).Sliced(sprite); }},
        {"a half-filled picture", "ui/circle", "ui/glow",
         [](const Widget& root, const char* sprite) {
             return root.Add("Fill").Centered({64, 64}, {30, -20}).Image(sprite).Filled(FillMethod::Clockwise, 0.5f);
         }},
        {"a plain picture", "ui/glow_box", "ui/circle",
         [](const Widget& root, const char* sprite) { return root.Add("Glow").Centered({420, 84}).Image(sprite); }},
    };
    for (const Case& c : cases) {
        const Widget root = Widget::Overlay("Root", 10);
        const Widget shown = c.make(root, c.before);
        Frame();
        DrawList ahead;
        shown.With<Image>().DrawAhead(ahead, Assets::TryLoadSprite(c.after));
        shown.With<Image>().SetSprite(c.after);
        ExpectSameDraw(ahead, Frame(), c.name);
        root->Destroy();
    }
}

// Drawn ahead over another node, as an empty bar's fill over the bar it is to fill, and moved by a view into the
// picture of a cache round it.
TEST_F(ImageAheadTest, DrawsAheadOverAnotherNodeWithinAView) {
    const Widget root = Widget::Overlay("Root", 10);
    const Widget bar = root.Add("Bar").Centered({300, 16}, {100, 200});
    const Widget fill = bar.Add("Fill").Left({0, 16}).Sliced("ui/bar_yellow");
    Frame();
    const Vec2 origin{40, 12};
    DrawList ahead;
    fill.With<Image>().DrawAhead(ahead, fill.With<Image>().GetSprite(), *bar, Transform2D::From(-origin));
    fill.Stretch();
    ExpectSameDraw(ahead, Frame(), "the fill over its bar", -origin);
}

}  // namespace
}  // namespace qv
