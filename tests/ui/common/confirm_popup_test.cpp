/*
 * Shows confirm popups and records which of their actions ran, in order, in the shared outcomes
 * list. Comparing the whole list catches an action that ran twice or beside another one, which a
 * check for a single entry would miss. The tests cover the ways out, replacement by a newer popup,
 * a locked backdrop, the link and callbacks that misbehave.
 */
#include "ui/common/confirm_popup.h"

#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"

namespace qv {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ConfirmPopupTest : public test::GameTest {
protected:
    // The outcome is captured by value because the action runs long after the argument is gone;
    // the fixture is captured by pointer and outlives the popup's use in a test.
    Action Note(std::string outcome) {
        return [this, outcome] { outcomes.push_back(outcome); };
    }

    ConfirmOptions Question() {
        return {.title = "Sign out?",
                .message = "Your progress stays with your account. You can sign in again at any time.",
                .onConfirm = Note("confirm"),
                .onCancel = Note("cancel"),
                .onDismissedWithoutChoice = Note("dismissed")};
    }

    std::vector<std::string> outcomes;
};

TEST_F(ConfirmPopupTest, EachWayOutRunsItsOwnActionAndCloses) {
    // The point 20,20 lies outside the popup, so that tap hits the backdrop and counts as a
    // cancel, giving the second "cancel" in the list.
    for (const char* target : {"OK", "Cancel", "20,20"}) {
        const Ref<ConfirmPopup> popup = ConfirmPopup::Show(Question());
        game.Tap(target);
        EXPECT_FALSE(popup) << target;
    }
    EXPECT_THAT(outcomes, ElementsAre("confirm", "cancel", "cancel"));
}

TEST_F(ConfirmPopupTest, TwoPressesInOneFrameCountOnce) {
    const Ref<Button> confirm = Widget(ConfirmPopup::Show(Question()))["Popup/ButtonRow/OK"];
    // Both clicks come before a frame is stepped, so the popup has to refuse the second itself and
    // cannot rely on having been removed.
    confirm->Click();
    confirm->Click();
    test::StepFrames();
    EXPECT_THAT(outcomes, ElementsAre("confirm"));
}

TEST_F(ConfirmPopupTest, ANewerPopupDismissesTheOlderButASceneLoadDoesNot) {
    ConfirmPopup::Show(Question());
    ConfirmPopup::Show({.title = "Second"});
    Scenes::Register("Next", [] {});
    game.Load("Next");
    // Replacement reports "dismissed" and not "cancel", so callers can tell a popup that was
    // pushed aside from one the player declined.
    EXPECT_THAT(outcomes, ElementsAre("dismissed"));
    EXPECT_TRUE(Sees("Second"));
    EXPECT_FALSE(Sees("Sign out?"));
}

TEST_F(ConfirmPopupTest, ALockedBackdropSwallowsTapsEvenWhenInvisible) {
    Widget::Overlay("Screen", 0).Add("Behind").Stretch().Button(kForever, Note("behind"));
    ConfirmOptions options = Question();
    options.cancelOnBackdrop = false;
    // A negative alpha leaves no visible dimmer, yet the backdrop must still catch the tap or
    // "behind" would be recorded.
    options.dimmerAlpha = -1;
    ConfirmPopup::Show(options);
    game.Tap("20,20");
    EXPECT_THAT(outcomes, IsEmpty());
    EXPECT_TRUE(Sees("Sign out?"));
}

TEST_F(ConfirmPopupTest, TheLinkNeedsAnActionAndLeavesThePopupOpen) {
    ConfirmPopup::Show({.linkLabel = "Privacy policy"});
    EXPECT_FALSE(Sees("Privacy policy"));

    ConfirmOptions options = Question();
    options.linkLabel = "Privacy policy";
    options.onLink = Note("link");
    options.destructive = true;
    options.confirmLabel = "SIGN OUT";
    ConfirmPopup::Show(options);
    Shot("confirm_popup");
    game.Tap("Privacy policy");
    game.Tap("Your progress");
    EXPECT_THAT(outcomes, ElementsAre("link"));
    EXPECT_TRUE(Sees("Sign out?"));
}

TEST_F(ConfirmPopupTest, AnActionMayThrowOrAskAgain) {
    // The action opens a new popup and then throws. The error must be logged, and closing the
    // first popup must not take "Really?" with it.
    ConfirmPopup::Show({.onConfirm = [] {
        ConfirmPopup::Show({.title = "Really?"});
        throw std::runtime_error("boom");
    }});
    game.Tap("OK");
    EXPECT_TRUE(test::WasLogged("[ConfirmPopup] onConfirm threw: boom"));
    EXPECT_THAT(game.Texts(), ElementsAre("Really?", "Cancel", "OK"));
}

}  // namespace
}  // namespace qv
