/*
 * Runs guided lessons over a small screen with one target button and one stray button, and checks
 * what the player can tap, see and finish. Pressing the target counts the press and sends the
 * action that the usual step waits for, which moves the lesson on and, after the last step, runs
 * the completion callback. Tracked events record the path taken, while the rectangles of the box,
 * ring, hand and proxy show where the lesson stands. Showing a sequence replaces the one that is
 * running, so tests can show one after another.
 */
#include "tutorial/tutorial_popup.h"

#include "base/math.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "support/game_test.h"
#include "support/lesson_box_watch.h"
#include "support/tracked_events.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/overlay/tutorial_view.h"

namespace qv {
namespace {

class TutorialPopupTest : public test::GameTest {
protected:
    TutorialPopupTest() {
        screen.Add("Backdrop").Stretch().Image("ui/backdrop");
        target =
            screen.Add("Target").Centered({300, 110}, {300, 200}).Button("ui/button_green", Owner(*screen), [this] {
                ++presses;
                TutorialPopup::NotifyAction("pressed");
            });
        target.Label("PLAY");
        screen.Add("Other").TopLeft({200, 100}, {40, -40}).Button("ui/button_red", Owner(*screen), [this] {
            ++strays;
        });
    }

    // The usual step: it points at the target and waits for "pressed", which the target's own
    // handler sends. The message carries colour tags.
    TutorialStep Pointer() const {
        return {.message = "Tap <color=#FFD64A>PLAY</color> to begin your journey!",
                .highlight = target,
                .advanceOnAction = "pressed",
                .requiredButton = target};
    }
    void Show(std::vector<TutorialStep> steps) {
        TutorialPopup::ShowGuide("lesson", std::move(steps), [this] { ++completions; });
    }
    // The phases in the order they were reported, so a test can compare the whole course of a
    // lesson at once.
    std::vector<std::string> Phases() const {
        std::vector<std::string> phases;
        for (const Json& event : events.Named("tutorial_popup")) phases.push_back(event["phase"].AsString());
        return phases;
    }
    static Rect RectOf(const char* path) { return Scenes::Find(path)->WorldRect(); }

    test::TrackedEvents events;
    Widget screen = Widget::Overlay("Screen", 0);
    Widget target;
    int presses = 0;
    int strays = 0;
    int completions = 0;
};

using Phase = std::vector<std::string>;

TEST_F(TutorialPopupTest, AStepThatWaitsIgnoresTapsUntilItsActionOrUntilItsTargetIsGone) {
    Show({Pointer(), Pointer()});
    game.Tap("@Dialog");
    game.Tap("@Other");
    EXPECT_EQ(strays, 1) << "a plain step leaves the game tappable";
    EXPECT_EQ(Phases(), Phase{"step_shown"});

    TutorialPopup::NotifyAction("pressed");
    // Sent in the same frame as the first, this one must be dropped. Were it taken, it would
    // finish the second step before the player had seen it.
    TutorialPopup::NotifyAction("pressed");
    // "less" matches because the sequence is asked for by the start of its name, "lesson".
    EXPECT_TRUE(TutorialPopup::IsAwaitingAction("less", "pressed")) << "one advance a frame";

    // With its target gone the step can no longer be done as asked, so a tap on the box, ignored
    // before, now moves it on.
    target.Destroy();
    game.Wait(0.1);
    game.Tap("@Dialog");
    EXPECT_EQ(Phases(),
              (Phase{"step_shown", "step_advanced_action", "step_shown", "step_advanced_tap", "sequence_completed"}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

TEST_F(TutorialPopupTest, ASpotlightLetsOnlyItsTargetBeTapped) {
    TutorialStep step = Pointer();
    step.dimAmount = 0.58f;
    step.spotlightTargets = {target};
    TutorialStep lookOnly = step;
    // Without an action to wait for, the second step is there to be looked at: a tap moves it on,
    // but must not reach the button under the hole.
    lookOnly.advanceOnAction = "";
    Show({step, lookOnly});
    game.Tap("@Other");
    Shot("spotlight");
    EXPECT_EQ(strays, 0);
    const Vec2 centre = target->WorldRect().Center();
    // World rectangles measure y from the bottom of the screen and taps from the top, so y is
    // turned over.
    const std::string place = fmt::format("{},{}", centre.x, Screen::Height() - centre.y);
    // The first tap goes through the hole, presses the button and so brings up the second step.
    // The next, at the same place, only ends the lesson.
    game.Tap(place);
    game.Tap(place);
    EXPECT_EQ(presses, 1) << "the second step awaits nothing, so its hole is covered";
    EXPECT_EQ(completions, 1);
}

TEST_F(TutorialPopupTest, TheProxyFollowsItsButtonOnlyWhileThePlayerCouldPressIt) {
    Show({Pointer()});
    // The proxy stands over the button and passes the press on, so it has to move along with it.
    target.Position({-500, 300});
    game.Wait(0.1);
    EXPECT_NEAR(RectOf("RequiredButtonProxy").x, target->WorldRect().x, 0.1f);
    target.Interactable(false);
    game.Wait(0.1);
    EXPECT_FALSE(Scenes::Find("RequiredButtonProxy"));
    target.Interactable(true);
    // A paused game takes the proxy away just as a disabled button does, and it comes back when
    // time runs again.
    Time::SetScale(0);
    game.Wait(0.1);
    EXPECT_FALSE(Scenes::Find("RequiredButtonProxy"));
    Time::SetScale(1);
    game.Wait(0.1);
    game.Tap("@RequiredButtonProxy");
    EXPECT_EQ(presses, 1);
}

TEST_F(TutorialPopupTest, TheDialogStaysOnScreenAndClearOfItsTargetWhereverThatIs) {
    for (const WindowSize size : {WindowSize{1920, 1080}, {2400, 1080}, {1024, 768}}) {
        game.Resize(size);
        // Thirteen heights by three columns in three window shapes make 117 places for the target,
        // some of them close to the screen's edges.
        for (int y = -450; y <= 450; y += 75) {
            for (const int x : {-650, 0, 650}) {
                target.Position({x, y});
                TutorialStep step = Pointer();
                // For targets on the right the step asks for a shifted box. The shift must not
                // push it onto the target or off the screen.
                step.dialogOffsetCanvas = x > 0 ? Vec2(-170, -70) : Vec2();
                Show({step});
                // No frame passes between showing and measuring, so the box has to be in its place
                // as soon as the step is shown. The portrait is a part of what must keep clear.
                const Rect dialog = RectOf("Dialog").Union(RectOf("Dialog/Portrait"));
                EXPECT_FALSE(dialog.Overlaps(target->WorldRect())) << size.width << ": " << x << ", " << y;
                EXPECT_TRUE(Screen::Bounds().Contains(dialog.Min()) && Screen::Bounds().Contains(dialog.Max()));
            }
        }
    }
}

// The ring stands on the control while the player can see it: a popup over it has the lesson wait unseen and let taps
// through, a control that its screen builds anew is followed, and one that moves, or a window that changes, under the
// box moves the box off it again. A control that has gone takes the ring with it.
TEST_F(TutorialPopupTest, TheLessonStandsOnItsControlAndWaitsWhileAPopupCoversIt) {
    Show({Pointer()});
    game.Wait(0.1);
    EXPECT_TRUE(test::LessonStandsOn(target));

    // Its order of 100 puts it above the screen's 0, and so between the player and the control.
    const Widget popup = Widget::Overlay("Popup", 100);
    popup.Add("Panel").Centered({900, 600}).Image("ui/backdrop").CatchTaps();
    game.Wait(0.1);
    EXPECT_TRUE(test::LessonIsOutOfSight());
    game.Tap("@Popup/Panel");
    EXPECT_EQ(presses, 0) << "the button's proxy is out of reach too";
    popup.Destroy();
    game.Wait(0.1);
    EXPECT_TRUE(test::LessonStandsOn(target));

    for (const WindowSize size : {WindowSize{1280, 720}, {1024, 768}, {1920, 1080}}) {
        game.Resize(size);
        // The target moves in the first pass only; in the later ones the window alone changes, and
        // the lesson has to follow that too.
        target.Position({0, -300});
        game.Wait(0.1);
        EXPECT_TRUE(test::LessonStandsOn(target)) << size.width;
    }

    target.Destroy();
    // The old widget is gone and the step still holds it. The new button has the same name under
    // the same parent, and the lesson has to take it up, proxy included.
    target = screen.Add("Target").Centered({300, 110}, {-500, 300}).Button("ui/button_blue", Owner(*screen), [this] {
        ++presses;
        TutorialPopup::NotifyAction("pressed");
    });
    game.Wait(0.1);
    EXPECT_TRUE(test::LessonStandsOn(target)) << "built anew";
    game.Tap("@RequiredButtonProxy");
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(TutorialPopup::IsShowing());

    Show({Pointer()});
    // This time nothing takes the target's place, so there is nothing left to point at, but the
    // box must stay or the player could not dismiss the lesson.
    target.Destroy();
    game.Wait(0.1);
    EXPECT_FALSE(Scenes::Find("TutorialPopupCanvas/TutorialFocus"));
    EXPECT_FALSE(Scenes::Find("TutorialPopupCanvas/TutorialHand"));
    EXPECT_TRUE(Scenes::Find("TutorialPopupCanvas/Dialog")) << "a tap on the box dismisses it";
}

// The journeys' watch of every frame: a box clear of its target is no fault, and one that stays over it past a screen's
// settling is one, reported once.
TEST_F(TutorialPopupTest, TheJourneysWatchFindsABoxThatStaysOverItsTarget) {
    test::LessonBoxWatch watch;
    Driver::ObserveFrames([&] { watch.Look(); });
    Show({Pointer()});
    game.Wait(2);
    EXPECT_TRUE(watch.Faults().empty());
    // The target is made so large that no place for the box is clear of it.
    target.Centered({1800, 1000});
    TutorialStep everywhere = Pointer();
    everywhere.message = "Nowhere to stand";
    Show({everywhere});
    // A box over its target for 0.3 seconds may still be settling, so it is no fault yet. Two
    // seconds more make it one, listed once however many frames saw it.
    game.Wait(0.3);
    EXPECT_TRUE(watch.Faults().empty());
    game.Wait(2);
    EXPECT_EQ(watch.Faults(), std::vector<std::string>{"Nowhere to stand"});
    // The observer refers to the local watch, so it has to be taken off before the watch goes out
    // of scope.
    Driver::ObserveFrames({});
}

TEST_F(TutorialPopupTest, TheHandSitsOnTheTargetsBottomRightCornerAndBobsOnlyUpAndDown) {
    // Two sizes show that the hand keeps the same distance from the corner on a large button and a
    // small one.
    for (const Vec2 size : {Vec2(300, 110), Vec2(90, 70)}) {
        target.Centered(size, {300, 200});
        Show({Pointer()});
        // Offsets are meant for a screen 1080 high; this turns them into pixels of the present
        // window.
        const float unit = Screen::Height() / 1080.0f;
        const Rect corner = target->WorldRect();
        float lowest = 1e9f, highest = -1e9f;
        for (int frame = 0; frame < 40; ++frame) {
            game.Wait(0.02);
            const Vec2 hand = RectOf("TutorialPopupCanvas/TutorialHand").Center();
            EXPECT_NEAR(hand.x, corner.Right() - 4 * unit, 0.01f * unit) << size.x;
            // The hand rests 4 units below the bottom edge and may leave that height by a quarter
            // of a unit either way. The check on its range asks for more than 0.2, so a hand that
            // stands still fails.
            EXPECT_NEAR(hand.y, corner.Bottom() - 4 * unit, 0.25f * unit) << size.x;
            lowest = std::min(lowest, hand.y);
            highest = std::max(highest, hand.y);
        }
        EXPECT_GT(highest - lowest, 0.2f * unit) << "the hand bobs";
        TutorialPopup::Hide("test");
    }
}

// They are slow, so the frames between their steps repaint nothing of them.
TEST_F(TutorialPopupTest, TheRingAndTheHandMoveFifteenTimesASecond) {
    Show({Pointer()});
    const auto where = [] {
        return std::pair(RectOf("TutorialPopupCanvas/TutorialHand"), RectOf("TutorialPopupCanvas/TutorialFocus"));
    };
    int moves = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const auto before = where();
        game.Wait(Application::kFrameSeconds);
        moves += where() != before ? 1 : 0;
    }
    // Sixty frames are one second. One move either way is allowed for where the first tick falls
    // among the frames.
    EXPECT_GE(moves, 14);
    EXPECT_LE(moves, 16);
}

// Through the slow turns of its pulse the ring keeps its size until a corner would move a pixel.
TEST_F(TutorialPopupTest, TheRingStepsOnlyByAPixelOrMore) {
    Show({Pointer()});
    game.Wait(0.1);
    Rect shown = RectOf("TutorialPopupCanvas/TutorialFocus");
    int steps = 0;
    const int frames = 150;  // a whole pulse
    for (int frame = 0; frame < frames; ++frame) {
        game.Wait(Application::kFrameSeconds);
        const Rect ring = RectOf("TutorialPopupCanvas/TutorialFocus");
        // The ring is compared with the size last shown, not with the last frame's wish, so slow
        // growth adds up until it is worth a step.
        if (ring == shown) continue;
        ++steps;
        EXPECT_GE(std::max(std::abs(ring.x - shown.x), std::abs(ring.y - shown.y)), 1.0f) << frame;
        shown = ring;
    }
    EXPECT_GT(steps, 10);
    // A tick every 4 frames gives 37 in 150 frames, and nine tenths of that is 33 in whole
    // numbers. At most 32 steps pass, so some ticks must have left the ring alone.
    EXPECT_LT(steps, frames / 4 * 9 / 10) << "fewer than at every tick of its rate";
}

TEST(FocusRingTest, TheGlowFadesOnlyWithDistanceAndEveryChannelIsTruncated) {
    const auto bytes = [](Color c) {
        // Rounding here only undoes the division by 255. The bytes are already cut to whole
        // numbers by then, so an alpha of 15.8 arrives as 15 and not 16.
        return std::array{RoundToInt(c.r * 255), RoundToInt(c.g * 255), RoundToInt(c.b * 255), RoundToInt(c.a * 255)};
    };
    // On the line, in the glow 29.5 units out (0.6 e^(-29.5/13) of 255 is 15.8) and in the fill inside.
    EXPECT_EQ(bytes(TutorialView::FocusRingPixel(214, 128)), (std::array{250, 245, 190, 255}));
    EXPECT_EQ(bytes(TutorialView::FocusRingPixel(243, 128)), (std::array{250, 178, 40, 15}));
    EXPECT_EQ(bytes(TutorialView::FocusRingPixel(199, 128)), (std::array{250, 178, 40, 19}));
}

TEST_F(TutorialPopupTest, ATimerCountsOnlyPlayingTimeAndARecoveryThatAdvancesDoesSoOnce) {
    TutorialStep recovering = Pointer();
    recovering.timeoutSeconds = 4;
    recovering.advanceOnTimeout = true;
    // The recovery sends the awaited action and the timeout advances the step as well. If both
    // counted, "Patient" would be passed over and the sequence would complete.
    recovering.timeoutRecovery = [] { TutorialPopup::NotifyAction("pressed"); };
    int reminders = 0;
    Show({recovering, {.message = "Patient", .timeoutSeconds = 0.3f, .timeoutRecovery = [&] { ++reminders; }}});
    // Five seconds out of focus and five at a time scale of 0 must not count towards the 4. After
    // 3.9 seconds of play the first step is therefore still up.
    Application::SetFocused(false);
    game.Wait(5);
    Application::SetFocused(true);
    Time::SetScale(0);
    game.Wait(5);
    Time::SetScale(1);
    game.Wait(3.9);
    EXPECT_EQ(Phases(), (Phase{"step_shown", "step_waiting"}));
    game.Wait(3.5);
    EXPECT_TRUE(Sees("Patient"));
    // About 3.4 seconds remain for the second step, room for eleven spans of 0.3, yet the reminder
    // is expected three times only.
    EXPECT_EQ(reminders, 3);
    EXPECT_EQ(completions, 0);
}

TEST_F(TutorialPopupTest, AnUnfinishedSequenceIsReportedAndNeverCompletes) {
    Show({Pointer()});
    Show({});
    EXPECT_EQ(completions, 1) << "an empty list completes at once and leaves the running one alone";
    Show({Pointer()});
    // The running sequence is called "lesson", so this leaves it alone and reports nothing.
    TutorialPopup::HideIfSequenceStartsWith("other", "dismissed");
    // An empty reason is reported as "hidden".
    TutorialPopup::Hide("");
    Show({Pointer()});
    // A hand-off hides the lesson without reporting an abort, which is why the list ends with
    // "step_shown".
    TutorialPopup::Hide("handoff");
    EXPECT_EQ(Phases(), (Phase{"step_shown", "sequence_aborted_replaced", "step_shown", "sequence_aborted_hidden",
                               "step_shown"}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TutorialPopupTest, AOneTimeSequenceComesBackUntilItIsCompleted) {
    const auto show = [] {
        return TutorialPopup::ShowGuideOnce("arrow", {{.message = "Once", .tapAnywhereToAdvance = true}});
    };
    EXPECT_TRUE(show());
    // Hiding does not count as completing, so the sequence may be shown again.
    TutorialPopup::Hide("scene_changed");
    EXPECT_TRUE(show());
    // A step that advances on a tap anywhere takes the tap for itself, so the button below must
    // not get it. That tap completes the sequence, and from then on it is refused until it is
    // reset.
    game.Tap("@Other");
    EXPECT_EQ(strays, 0);
    EXPECT_FALSE(show());
    TutorialPopup::ResetOneTime("arrow");
    EXPECT_TRUE(show());
}

TEST_F(TutorialPopupTest, APictureFadesOutBeforeTheNextSequenceMayStart) {
    const TutorialStep picture{.actionHint = "Look at this",
                               .fullImage = TutorialPopup::DizaPortrait(),
                               .overlayText = "The last warden",
                               .overlayRect = {0, 0.8f, 1, 0.2f}};
    // The next lesson starts from the picture's completion callback, which must wait for the fade.
    // Right after the tap the picture's sequence is still the one showing, and 0.3 seconds later
    // the lesson has taken over.
    TutorialPopup::ShowGuide("picture", {picture}, [this] { Show({Pointer()}); });
    game.Wait(0.5);
    Shot("picture");
    EXPECT_TRUE(Sees("The last warden"));
    game.Tap("@Other");
    EXPECT_TRUE(TutorialPopup::IsShowingSequence("picture"));
    game.Wait(0.3);
    EXPECT_TRUE(TutorialPopup::IsAwaitingAction("lesson", "pressed"));
}

TEST_F(TutorialPopupTest, TheCoachmarkTakesNoTapsAndGoesWithItsTarget) {
    DedadevSquadCoachmark::Show(target, "Dedadev unlocked", "Tap an empty squad slot to add Dedadev.");
    game.Tap("@Other");
    game.Tap("@Target");
    Shot("coachmark");
    // Both taps reach their buttons, one stray and one on the target itself.
    EXPECT_EQ(presses + strays, 2);
    EXPECT_LT(RectOf("Callout").Top(), target->WorldRect().Bottom());

    // In the bottom corner there is no room beneath the target, so the callout has to change to
    // the side above it and still keep off the screen's left edge.
    target.BottomLeft({200, 100});
    game.Wait(0.1);
    EXPECT_GT(RectOf("Callout").Bottom(), target->WorldRect().Top());
    EXPECT_GT(RectOf("Callout").Left(), 0);
    // Hiding the target is enough to end the coachmark; it need not be destroyed.
    target.Hidden();
    game.Wait(0.1);
    EXPECT_FALSE(DedadevSquadCoachmark::IsShowing());
}

}  // namespace
}  // namespace qv
