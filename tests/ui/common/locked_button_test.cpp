/*
 * Locks and unlocks a single button and checks its face, its press count and the toast that
 * explains the lock. A locked button keeps its place but diverts taps from its own action to the
 * reason, or to silence when the reason is empty. Repeated calls to Set must replace the earlier
 * state and not pile up on it.
 */
#include "ui/common/locked_button.h"

#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

class LockedButtonTest : public test::GameTest {
protected:
    Widget AButton() {
        Widget screen = Widget::Overlay("Screen", 0);
        return screen.Add("Claim")
            .Centered({320, 100})
            .Sliced("ui/button_green")
            .Button(screen.AsOwner(), [this] { ++presses; })
            .Label("CLAIM");
    }

    // Reads the sprite actually on the button, named without its folder: "ui/button_green" locked
    // becomes "button_gray".
    static std::string FaceOf(const Widget& button) { return Ref<Image>(button)->GetSprite().Name(); }

    int presses = 0;
};

TEST_F(LockedButtonTest, ALockedButtonIsGraySaysWhyOnATapAndDoesNothingElse) {
    const Widget claim = AButton();
    LockedButton::Set(claim, true, "ui/button_green", "Win two more battles first.");
    EXPECT_EQ(FaceOf(claim), "button_gray");
    game.Tap("CLAIM");
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(Sees("Win two more battles first."));

    // The reason is passed again on unlocking and must be ignored, so that callers can use the
    // same arguments for both states.
    LockedButton::Set(claim, false, "ui/button_green", "Win two more battles first.");
    EXPECT_EQ(FaceOf(claim), "button_green");
    // Lets the first toast run out, because the check below would otherwise see the old one.
    game.Wait(4);
    game.Tap("CLAIM");
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(Toast::IsShowing());
}

TEST_F(LockedButtonTest, AButtonThatOnlyWaitsSaysNothingAndKeepsTheShapeOfItsFace) {
    const Widget claim = AButton();
    LockedButton::Set(claim, true, "ui/button_green", "");
    game.Tap("CLAIM");
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(Toast::IsShowing());

    // A refresh with new words keeps one layer and tells the new words.
    LockedButton::Set(claim, true, "ui/button_green", "Win two more battles first.");
    LockedButton::Set(claim, true, "ui/button_green", "Win one more battle first.");
    EXPECT_EQ(claim->ChildCount(), 2);  // the label and the layer that takes the taps
    game.Tap("CLAIM");
    EXPECT_TRUE(Sees("Win one more battle first."));
    game.Wait(4);

    // Locked again with a reason, then again without: only the last reason stands.
    LockedButton::Set(claim, true, "ui/button_ornate_yellow", "Choose a leader first.");
    // Gray replaces just the colour in the name, so an ornate or round button keeps its outline:
    // "button_ornate_yellow" becomes "button_ornate_gray".
    EXPECT_EQ(FaceOf(claim), "button_ornate_gray");
    LockedButton::Set(claim, true, "ui/button_round_green", "");
    EXPECT_EQ(FaceOf(claim), "button_round_gray");
    game.Tap("CLAIM");
    EXPECT_FALSE(Toast::IsShowing());
}

}  // namespace
}  // namespace qv
