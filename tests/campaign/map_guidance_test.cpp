/*
 * Checks what the campaign map tells a player to do next, and that its hints, pointers and
 * questions never cover one another. A test puts the profile at some point of progress, opens a
 * map and waits, since guides appear after a delay and hold back while another popup is up. Taps
 * then have to finish the step in the profile, not just close the popup. Several waits are chosen
 * against the map's own time limits, so shortening them can make a check pass without testing
 * anything.
 */
#include "app/global_escape_handler.h"
#include "core/profile/starter_gear_granter.h"
#include "economy/player_level_manager.h"
#include "economy/player_level_popup_controller.h"
#include "platform/prefs.h"
#include "stage_map_fixture.h"
#include "support/tracked_events.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/tutorial_hints.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

class MapGuidance : public test::StageMapTest {
protected:
    MapGuidance() {
        TutorialPopup::AutoBootstrap();
        // An empty scene gives the battle button somewhere to lead without building the real hero
        // screen.
        Scenes::Register("HeroSelect", [] {});
    }
    // Call this before the map opens. It grants the gear first, then the gold and ore, so that an
    // upgrade can be paid for.
    void AffordAnUpgrade() {
        StarterGearGranter::RepairAtBoot(*profile, true);
        profile->gold = 10000;
        profile->AddItem("UpgradeIronOre", 100);
    }
    // This only sets the profile. The map picks the step up when it opens, so the call has to come
    // before Open.
    void AtStageTwoStep() {
        profile->tutorialComplete = false;
        profile->tutorialStep = TutorialState::STEP_GOTO_STAGE2;
    }
};

// The map's hint stands where a stage's popup has its title.
TEST_F(MapGuidance, TheMapsHintGivesWayToAStagesPopup) {
    TutorialHints::EnsureInstance("TutorialHints");
    Clear(1, 3);
    Open(Story(1));
    // Half a second is too early for the hint, so here the popup is first and the hint must stay
    // away. The second half of the test lets the hint appear before the tap and expects it to be
    // withdrawn.
    game.Run("wait 0.5 \n tap @Stage_2 \n until-text \"SUGGESTED POWER\" 2 \n wait 1");
    EXPECT_FALSE(Sees("Clear stages in order")) << "shown over the open popup";

    game.Run("tap CANCEL \n wait 0.5");
    Open(Story(1));
    game.Run("until-text \"Clear stages in order\" 2 \n tap @Stage_2 \n until-text \"SUGGESTED POWER\" 2 \n wait 0.2");
    Shot("map_hint_withdrawn");
    EXPECT_FALSE(Sees("Clear stages in order")) << "left over the popup that opened";
}

TEST_F(MapGuidance, TappingStageTwoCompletesTheTutorial) {
    Clear(1, 1);
    AtStageTwoStep();
    TutorialPopup::ShowGuide("earlier", {{.message = "One moment."}});
    Open(Story(1));
    // A stage 2 that stays locked is given up within 11 seconds, as a later test shows. Twelve
    // seconds behind another guide must not use up that time, or the pointer would not follow once
    // the guide is hidden.
    game.Wait(12);
    TutorialPopup::Hide("handoff");
    game.UntilText("Tap STAGE 2 to continue.");
    game.Wait(1);
    Shot("stage2_pointer");

    TapStage(2);
    game.Wait(1);
    EXPECT_TRUE(profile->tutorialComplete);
    EXPECT_EQ(CampaignContext::SelectedStage(), Story(1)->StageAt(2));
}

// The tap on stage 2 ends the tutorial; a new player who then closes the stage's popup, by the back key or its
// CANCEL, is shown the way to stage 2 again, until its battle begins.
TEST_F(MapGuidance, ClosingStageTwosPopupBringsItsGuideBack) {
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    const test::TrackedEvents events;
    Clear(1, 1);
    AtStageTwoStep();
    Open(Story(1));
    game.UntilText("Tap STAGE 2 to continue.");
    // On the second pass the tutorial is already complete, so the guide's return cannot depend on
    // the tutorial step alone.
    for (const char* close : {"back", "tap CANCEL"}) {
        SCOPED_TRACE(close);
        game.Wait(1);
        TapStage(2);
        game.UntilText("SUGGESTED POWER", 2);
        EXPECT_TRUE(profile->tutorialComplete);
        EXPECT_FALSE(TutorialPopup::IsShowing());
        game.Run(close);
        game.UntilText("Tap STAGE 2 to continue.", 2);
        Shot("stage2_pointer_again");
    }
    game.Wait(1);
    TapStage(2);
    // Reaching the hero screen ends the cycle: from here on the guide must not come back.
    game.Run("until-text \"SUGGESTED POWER\" 2 \n wait 0.5 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
    EXPECT_FALSE(TutorialPopup::IsShowing());
    // Each tap on stage 2 followed the guide, which none of them cut short.
    for (const Json& event : events.Named("tutorial_popup")) {
        EXPECT_FALSE(event["phase"].AsString().starts_with("sequence_aborted")) << event.Dump();
    }
}

TEST_F(MapGuidance, TheStageTwoPointerLeavesWithTheMap) {
    Scenes::Register("QV_GameModes_Pro", [] {});
    Clear(1, 1);
    AtStageTwoStep();
    Open(Story(1));
    game.UntilText("Tap STAGE 2 to continue.");
    game.Load("QV_GameModes_Pro");
    game.Wait(1);
    EXPECT_FALSE(TutorialPopup::IsShowing());
    // Leaving the map without tapping stage 2 takes the pointer away but must not count as
    // finishing the step.
    EXPECT_FALSE(profile->tutorialComplete);
}

TEST_F(MapGuidance, AStageTwoThatStaysLockedIsReportedInsteadOfPointedAt) {
    // Stage 1 has not been cleared, so stage 2 stays locked and the guide has no target. It logs
    // the reason instead of waiting without end.
    AtStageTwoStep();
    Open(Story(1));
    game.Wait(11);
    EXPECT_TRUE(test::WasLogged("guided target unavailable: stage2_target_not_ready"));
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

TEST_F(MapGuidance, AnAffordableFirstUpgradeSendsThePlayerHome) {
    server->offline = false;  // where the early retention flow does not take this over
    Clear(1, 2);
    AffordAnUpgrade();
    Open(Story(1));
    game.UntilText("Great work! Tap HOME");
}

TEST_F(MapGuidance, OfflineTheEarlyRetentionFlowOffersThatUpgradeInstead) {
    Clear(1, 2);
    AffordAnUpgrade();
    Open(Story(1));
    // The fixture's server is offline unless a test says otherwise, and that is what selects this
    // flow over the HOME pointer.
    game.Wait(2);
    EXPECT_TRUE(Sees("POWER UP FOR STAGE 1-3"));
    EXPECT_FALSE(Sees("Tap HOME"));
    Shot("gear_handoff");
}

// One popup at a time: the question waits for a level's popup to close, and a level reached under the question waits
// for its answer.
TEST_F(MapGuidance, TheUpgradeQuestionAndALevelUpNeverStandTogether) {
    PlayerLevelPopupController::EnsureExists();
    Clear(1, 2);
    AffordAnUpgrade();
    Open(Story(1));
    // The level popup takes the screen before the question can. The long wait shows that the
    // question is held back for as long as the popup is open, and not just postponed once.
    PlayerLevelManager::AddXp(500);
    game.Wait(20);  // longer than the map waits for a clear screen
    ASSERT_TRUE(PlayerLevelPopupController::IsShowing());
    EXPECT_FALSE(game.Sees("POWER UP FOR STAGE 1-3"));
    game.Run("tap @Button_Continue \n wait 3");
    EXPECT_FALSE(PlayerLevelPopupController::IsShowing());
    ASSERT_TRUE(Sees("POWER UP FOR STAGE 1-3"));

    // Now the order is reversed: the level is gained under the open question, and its popup
    // appears only after LATER.
    PlayerLevelManager::AddXp(2000);
    game.Wait(2);
    EXPECT_FALSE(PlayerLevelPopupController::IsShowing());
    game.Run("tap LATER \n wait 2");
    EXPECT_TRUE(PlayerLevelPopupController::IsShowing());
}

// LATER puts the question away for the rest of the run, on the map and on the menu alike.
TEST_F(MapGuidance, LaterOnTheMapKeepsTheUpgradeQuestionOffTheMenu) {
    Clear(1, 2);
    AffordAnUpgrade();
    Open(Story(1));
    game.Wait(2);
    ASSERT_TRUE(Sees("POWER UP FOR STAGE 1-3"));
    game.Run("tap LATER \n wait 1");
    EXPECT_FALSE(Sees("POWER UP FOR STAGE 1-3"));
    game.Run("tap @Button_Home \n wait 5");
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    EXPECT_FALSE(Sees("POWER UP FOR STAGE 1-3"));
    Shot("menu_after_later");
    // Opening the map anew checks that the answer outlives the scene in which it was given.
    Open(Story(1));
    game.Wait(3);
    EXPECT_FALSE(Sees("POWER UP FOR STAGE 1-3"));
}

TEST_F(MapGuidance, AClearedChapterPointsAtTheNext) {
    // With the whole of chapter 2 cleared no stage is left to point at, so the arrow to chapter 3
    // becomes the target.
    ClearStoryThrough(2);
    Open(Story(2));
    game.UntilText("Tap the arrow to march into CHAPTER 3");
    game.Wait(1);
    Shot("advance_pointer");
    game.Run("tap @NextChapter \n wait 1");
    EXPECT_FALSE(TutorialPopup::IsShowing());
}

TEST_F(MapGuidance, TheCryptIsIntroducedUntilItsFirstStageIsTapped) {
    Prefs::SetBool("tut_legacy_chain", true);  // or it would wait for a second session
    ClearStoryThrough(3);
    Open(Crypt());
    game.UntilText("Welcome to the Crypt!");
    game.Run("wait 1 \n tap Welcome");
    game.UntilText("Start at STAGE 1.");
    game.Wait(1);
    // Reading the welcome is not enough. The introduction is marked as done once the stage it
    // points at has been tapped.
    TapStage(1);
    EXPECT_TRUE(DungeonOnboarding::IntroDone());
}

TEST_F(MapGuidance, AFactionsFirstStageIsPointedOut) {
    Prefs::SetBool("tut_legacy_chain", true);
    Scenes::Register("QV_FactionSelect_Pro", [] {});
    ClearStoryThrough(4);
    Open(Faction(21));
    game.UntilText("A verified victory spends 1 War Order");
    game.Wait(1);
    TapStage(1);
    EXPECT_FALSE(FactionTalentOnboarding::IsFactionIntroPending());
}

TEST_F(MapGuidance, AStageThatAnotherScreenAskedForOpensByItself) {
    const test::TrackedEvents events;
    ClearStoryThrough(1);
    // The request is a static field and is read when the scene loads, so it has to be set first.
    // The map resets it to 0 after use; a leftover 3 would open that stage on the next visit too.
    StageSelectController::PendingFocusStageNumber = 3;
    CampaignContext::SelectChapter(Story(1));
    Scenes::Load("StageSelect");
    game.Wait(1);
    EXPECT_EQ(CampaignContext::SelectedStage(), Story(1)->StageAt(3));
    EXPECT_EQ(events.Last("gear_handoff_landing")["focused"], true);
    EXPECT_EQ(StageSelectController::PendingFocusStageNumber, 0);
}

}  // namespace
}  // namespace qv
