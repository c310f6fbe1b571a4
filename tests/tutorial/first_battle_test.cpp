// The new player's first minutes, played in the real game from an empty folder.
#include "app/game_services.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/hud/battle_pause_menu.h"
#include "battle/scene/hud/battle_stage_banner.h"
#include "battle/scene/hud/skill_bar_view.h"
#include "core/profile/player_profile.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "engine/ui/screen.h"
#include "support/game_test.h"
#include "support/test_log.h"
#include "support/tracked_events.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

// These are pieces of text that the game shows. UntilText waits for them and Tap takes kWelcome as
// its target, so a new wording in the game has to be carried over here.
constexpr const char* kWelcome = "Welcome to Quorvane!";
constexpr const char* kEnemyStep = "Tap the ENEMY";
constexpr const char* kMapStep = "Tap STAGE 2";
constexpr const char* kPrompt = "FINISH YOUR FIRST BATTLE";

// StartGame ends with the welcome on the screen. The helpers after it read the guide's popup where
// it then stands, so a test calls StartGame first and takes the guide's steps in the guide's own
// order.
class FirstBattleTest : public test::GameTest {
protected:
    void StartGame() {
        Boot();
        game.UntilText(kWelcome);
    }

    // Looks only under the guide's canvas and uses what it finds at once, so the popup must be up
    // when this is called.
    static Rect RectOf(const char* path) {
        return Scenes::Find(fmt::format("TutorialPopupCanvas/{}", path))->WorldRect();
    }

    // No fighter, nor its name and health, is under Diza's box.
    static void ExpectTheFightersInView(const std::string& step) {
        // One rectangle round both the box and the portrait, so a fighter in a gap between the two
        // counts as covered as well.
        const Rect dialog = RectOf("Dialog").Union(RectOf("Dialog/Portrait"));
        for (const HeroUnitView* view : Scenes::FindComponents<HeroUnitView>()) {
            EXPECT_FALSE(dialog.Overlaps(view->Plate()->WorldRect())) << step << ": a fighter's name";
            EXPECT_FALSE(dialog.Overlaps(view->CharacterBodyAnchor()->WorldRect())) << step << ": a fighter";
        }
    }

    // As a player who only follows the ring would.
    void TapTheRing(const std::string& message) {
        game.UntilText(message, 3);
        game.Wait(1);
        ExpectTheFightersInView(message);
        const Rect ring = RectOf("TutorialFocus");
        // The ring's rectangle drawn in on each side by 45 pixels at a height of 1080, and in
        // proportion elsewhere: 45 * 768 / 1080 = 32 at 768. The box may touch the ring's edge but
        // not this inner part, which the hand has to reach.
        const Rect target = ring.Expanded(-45 * Screen::Height() / 1080);
        EXPECT_FALSE(RectOf("Dialog").Union(RectOf("Dialog/Portrait")).Overlaps(target)) << message;
        EXPECT_TRUE(RectOf("TutorialHand").Overlaps(target)) << message;
        // Tap counts y from the top and a Rect from the bottom, hence the subtraction: a centre at
        // y = 300 on a screen 1080 high is tapped at 780.
        game.Tap(fmt::format("{},{}", ring.Center().x, Screen::Height() - ring.Center().y));
    }

    // The win is read from the tutorial's step, not from the victory screen. CONTINUE may still be
    // to come when this answers true, so a test that goes on must wait for it.
    static bool Wins(double limitSeconds) {
        return test::StepUntil([] { return TutorialState::Current() == TutorialState::STEP_GOTO_STAGE2; },
                               limitSeconds);
    }
};

TEST_F(FirstBattleTest, DizaLeadsThroughEnemySkillAndAuto) {
    StartGame();
    game.Wait(1);
    ExpectTheFightersInView("the welcome");
    // A bare point this time, not the welcome's text as in the other tests: the guide has to go on
    // from either.
    game.Tap("200,200");
    TapTheRing(kEnemyStep);
    TapTheRing("glowing SKILL");
    TapTheRing("Tap AUTO");
    EXPECT_FALSE(TutorialPopup::IsShowing());
    // With AUTO on, the fight needs no more taps, and the win below comes without any.
    EXPECT_TRUE(BattleManager::Instance()->autoAttack);
    ASSERT_TRUE(Wins(120));
    game.Run("until-text CONTINUE 10 \n wait 3 \n tap CONTINUE");
    game.UntilText(kMapStep, 10);
}

// Nothing of the guide stands over the first victory's CONTINUE, which the back key presses as a tap would.
TEST_F(FirstBattleTest, TheBackKeyOnTheFirstVictoryGoesOnToStageTwo) {
    StartGame();
    game.Run("tap Welcome \n tap @BattleControls/Auto \n until-text CONTINUE 120 \n wait 3 \n back");
    game.UntilText(kMapStep, 10);
    EXPECT_TRUE(GameServices::Player()->IsStageCleared("1-1"));
}

TEST_F(FirstBattleTest, TheWelcomeLeavesTheNamesTheTurnTheStageAndTheSkillsInViewOnEveryWindow) {
    for (const WindowSize size : {WindowSize{2400, 1080}, {2340, 1080}, {1920, 1080}, {1024, 768}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.width, size.height));
        // A launch for each size, resized before the game starts, so the welcome is laid out for
        // that window from the beginning. No launch wins the battle, so the next one opens at the
        // welcome again.
        Launch([&] {
            game.Resize(size);
            StartGame();
            game.Wait(1);
            Shot(fmt::format("welcome_{}x{}", size.width, size.height));
            const Rect dialog = RectOf("Dialog").Union(RectOf("Dialog/Portrait"));
            ExpectTheFightersInView("the welcome");
            const BattleUI& screen = *BattleUI::Instance();
            // The label's parent is measured, not the words alone, so the box must clear what
            // holds them too.
            EXPECT_FALSE(dialog.Overlaps(Widget(screen.turnLabel).Parent()->WorldRect())) << "YOUR TURN";
            EXPECT_FALSE(dialog.Overlaps(Widget(screen.stageBanner)->WorldRect())) << "the stage";
            EXPECT_FALSE(dialog.Overlaps(Widget(screen.skillBar)->WorldRect())) << "the skills";
        });
    }
}

TEST_F(FirstBattleTest, AfterTheWinARestartOpensTheMapAtStageTwo) {
    // The game is killed with CONTINUE on the screen but not pressed. The second launch thus shows
    // that the win was kept before the player answered.
    Launch(
        [&] {
            StartGame();
            game.Run("tap Welcome \n tap @BattleControls/Auto \n until-text CONTINUE 120");
        },
        Ending::Kill);
    Launch([&] {
        // Boot and not StartGame, which would wait for a welcome that must not come again.
        Boot();
        game.UntilText(kMapStep);
    });
}

TEST_F(FirstBattleTest, ABattleThatNeverBecomesReadyOffersARetry) {
    test::TrackedEvents events;
    // An empty scene in place of the battle: it loads, but no fight ever stands in it.
    Scenes::Register("Battle", [] {});
    Boot();
    game.UntilScene("Battle");
    const int firstAttempt = Scenes::Active().id;
    TutorialDirector::NotifyFirstBattleViewsReady();
    Application::SetFocused(false);
    // Thirty seconds without focus and eleven with it must pass with no missing target reported;
    // the offer to retry has to be up within two more.
    game.Wait(30);
    Application::SetFocused(true);
    game.Wait(11);
    EXPECT_EQ(events.Count("tutorial_target_missing"), 0);
    game.UntilText("First battle could not load", 2);
    game.Run("wait 0.5 \n tap RETRY \n wait 0.5");
    // The scene has the same name after RETRY, so only its id tells a fresh load from the old one.
    EXPECT_NE(Scenes::Active().id, firstAttempt);
    EXPECT_FALSE(game.Sees("First battle could not load"));
}

TEST_F(FirstBattleTest, TouchingNothingAlsoGetsThrough) {
    StartGame();
    // Nobody taps anything here, so the guide has to get past its own steps; the limit is twice
    // that of the battles on AUTO.
    EXPECT_TRUE(Wins(240));
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

TEST_F(FirstBattleTest, TheBackKeyAndGivingUpOnlyOfferToGoOnOrRestart) {
    StartGame();
    game.Back();
    ASSERT_TRUE(Sees(kPrompt));
    // However long the prompt is left open, it must not use up the welcome beneath it, which is
    // tapped after CONTINUE.
    game.Wait(20);
    game.Tap("CONTINUE");
    EXPECT_EQ(Time::Scale(), 1);
    game.Tap(kWelcome);

    const int firstAttempt = Scenes::Active().id;
    game.Tap("@BattlePauseButton");
    EXPECT_FALSE(game.Sees("GIVE UP"));
    BattleUI::Instance()->pauseMenu->OnGiveUp();  // as the retreat from a stalled battle does
    ASSERT_TRUE(Sees(kPrompt));
    game.Tap("@ButtonRow/RESTART");
    game.Wait(0.1);
    EXPECT_NE(Scenes::Active().id, firstAttempt);
    // The welcome is not tapped after the restart: the enemy step has to come without it.
    game.UntilText(kEnemyStep, 10);
}

TEST_F(FirstBattleTest, QuittingAndStartingAgainReturnsToIt) {
    // The second launch follows a quit and the third a kill. Both must open at the welcome,
    // although the launch before had already tapped the enemy.
    for (const Ending ending : {Ending::Quit, Ending::Kill, Ending::Quit}) {
        Launch(
            [&] {
                StartGame();
                game.Tap(kWelcome);
                TapTheRing(kEnemyStep);
            },
            ending);
    }
}

TEST_F(FirstBattleTest, AnyOtherSceneSendsThePlayerBack) {
    test::TrackedEvents events;
    StartGame();
    Scenes::Register("Elsewhere", [] {});
    Scenes::Load("Elsewhere");
    game.UntilText(kEnemyStep, 10);
    // The source ends in the name of the scene that was left, which shows that the guard caught
    // this very scene.
    EXPECT_EQ(events.Last("tutorial_routing")["source"], "scene_guard_Elsewhere");
}

TEST_F(FirstBattleTest, AnInterruptionStartsItOverOrOffersARetry) {
    test::TrackedEvents events;
    StartGame();
    const auto interrupt = [&] {
        Application::SetPaused(true);
        game.Wait(2);
        Application::SetPaused(false);
        game.Wait(1);
    };
    // Scene ids again tell the attempts apart: a restart loads the same battle under a new id.
    const int firstAttempt = Scenes::Active().id;
    interrupt();
    const int secondAttempt = Scenes::Active().id;
    EXPECT_NE(secondAttempt, firstAttempt);
    EXPECT_EQ(events.Last("tutorial_routing")["reason"], "first_battle_interrupted");
    game.UntilText(kEnemyStep, 15);

    test::ExpectError("Trusted Diza/content is unavailable");
    test::ExpectError("Could not restart interrupted tutorial Battle 1-1.");
    // Without heroes the restart must fail, with the two errors announced above. The heroes are
    // kept aside and put back before RETRY, which can then succeed.
    const auto heroes = std::exchange(GameServices::Player()->ownedHeroes, {});
    interrupt();
    ASSERT_TRUE(Sees("First battle could not restart"));
    GameServices::Player()->ownedHeroes = heroes;
    game.Run("tap RETRY \n wait 1");
    EXPECT_NE(Scenes::Active().id, secondAttempt);
    EXPECT_FALSE(game.Sees("First battle could not restart"));
}

TEST_F(FirstBattleTest, AnEarlyAutoEndsTheGuide) {
    StartGame();
    game.Tap(kWelcome);
    game.UntilText(kEnemyStep, 3);
    // AUTO is pressed while the guide still asks for the enemy. The guide must give up its
    // remaining steps and not come back in the five seconds that follow.
    game.Run("tap @BattleControls/Auto \n wait 5");
    EXPECT_FALSE(TutorialPopup::IsShowing());
    EXPECT_TRUE(Wins(120));
}

TEST_F(FirstBattleTest, AStallIsNotCountedUnderTheGuideAndOffersNoRetreat) {
    test::TrackedEvents events;
    StartGame();
    game.Tap(kWelcome);
    game.UntilText(kEnemyStep, 3);
    BattleManager& battle = *BattleManager::Instance();
    battle.Halt();
    // Set directly, because a tap on the AUTO button would end the guide, as the test before
    // shows, and the guide has to stay up here.
    battle.autoAttack = true;
    game.Wait(9);
    EXPECT_EQ(events.Count("battle_stall"), 0);

    // Once the guide is gone, the same halted battle has to be reported as stuck. The win at the
    // end shows that Keep Fighting sets it going again.
    TutorialPopup::Hide("test");
    game.UntilText("Battle Stuck", 10);
    EXPECT_FALSE(game.Sees("Retreat"));
    game.Wait(0.5);
    game.Tap("Keep Fighting");
    EXPECT_EQ(events.Last("battle_stall")["intervention"], "resume");
    EXPECT_TRUE(Wins(120));
}

}  // namespace
}  // namespace qv
