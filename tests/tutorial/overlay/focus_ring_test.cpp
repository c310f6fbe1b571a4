#include "tutorial/overlay/focus_ring.h"

#include <gtest/gtest.h>

#include "engine/host/window.h"
#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "support/pictures.h"
#include "support/test_time.h"
#include "tutorial/overlay/tutorial_view.h"

namespace qv {
namespace {

class FocusRingSidesTest : public test::GameTest {
protected:
    // The ring's picture as the lesson draws it, and as a plain sliced image, round a control.
    FocusRingSidesTest() {
        Screen::SetSize({1920, 1080});
        trimmed->AddComponent<FocusRing>().SetAcross(TutorialView::FocusRingAcross());
        for (const Widget& ring : {trimmed, whole}) {
            ring.Sliced(sprite).Tint(kWhite.WithAlpha(0.8f));
            ring.With<Image>().SetFillCenter(false);
        }
    }

    Bitmap Frame(bool trim, float* shown) {
        trimmed.Active(trim);
        whole.Active(!trim);
        test::StepFrames();
        DrawList list;
        Canvas::DrawAll(list);
        *shown = test::AreaShowing(list, sprite.GetTexture());
        const Vec2 size = Screen::Size();
        return window.GetRenderer().DrawToBitmap(list, static_cast<int>(size.x), static_cast<int>(size.y));
    }

    Window window{{.offscreen = true}};
    const Sprite sprite = TutorialView::GetFocusRingSprite();
    Widget root = Widget::Overlay("Canvas", 0).Image("ui/backdrop");
    Widget trimmed = root.Add("Trimmed");
    Widget whole = root.Add("Whole");
};

// Its sides drawn only from the first texels inwards that are not clear, the ring paints the very pixels of its
// picture, over less of the screen where its picture is read at its own size, and as the picture where it is read from
// its mipmaps or round a control too small for its whole border.
TEST_F(FocusRingSidesTest, TheRingsSidesLeaveOutOnlyWhatPaintsNothing) {
    for (const Vec2 screen : {Vec2{1920, 1080}, Vec2{1194, 672}, Vec2{480, 270}}) {
        Screen::SetSize(screen);
        for (const Vec2 size : {Vec2{707.3f, 351.6f}, Vec2{300, 420}, Vec2{120, 90}}) {
            for (const Widget& ring : {trimmed, whole}) ring.Centered(size, {300.4f, -150.7f});
            float inner = 0, all = 0;
            const Bitmap drawn = Frame(true, &inner);
            const Bitmap read = Frame(false, &all);
            EXPECT_EQ(test::DifferentPixels(drawn, read), 0) << screen.x << " " << size.x;
            // Read at its own size only round a large control in a large window, as the menu's Play button.
            if (size.x > 700 && screen.x > 1000) EXPECT_LT(inner, all * 0.95f) << screen.x;
            EXPECT_LE(inner, all) << screen.x << " " << size.x;
        }
    }
}

}  // namespace
}  // namespace qv
