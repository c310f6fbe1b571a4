// The automatic feedback prompt: switched off in this build, and its rules when a build switches it on.
#include "guild/ui/legacy/community_feedback_prompt.h"

#include "engine/scene/scenes.h"
#include "platform/prefs.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

using legacy::CommunityFeedbackPrompt;

// The fixture moves the profile past the tutorial, because an unfinished tutorial leaves the
// prompt without a trigger whatever stages are cleared. The recorded events show which trigger
// fired and how the player answered.
class CommunityFeedbackPromptTest : public SignedInGameTest {
protected:
    CommunityFeedbackPromptTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
    }
    // Makes the prompt by hand and starts its monitoring, since AutoBootstrap creates no instance
    // while AutomaticPromptEnabled is false. Starting also counts a session, so a test that wants
    // a certain count stores it before this call.
    CommunityFeedbackPrompt& StartInTheMenu() {
        game.Load("MainMenu");
        game.Wait(1);
        CommunityFeedbackPrompt& prompt = CommunityFeedbackPrompt::EnsureInstance("[CommunityFeedbackPrompt]");
        prompt.StartMonitoring();
        return prompt;
    }
    static bool Seen() { return Prefs::GetInt(CommunityFeedbackPrompt::SeenPref, 0) != 0; }
    TrackedEvents events;
};

TEST_F(CommunityFeedbackPromptTest, SwitchedOffNothingIsMadeOrStoredAndAPlacedPromptTurnsItselfOff) {
    ASSERT_FALSE(CommunityFeedbackPrompt::AutomaticPromptEnabled);
    CommunityFeedbackPrompt::AutoBootstrap();
    game.Load("MainMenu");
    game.Wait(1);
    EXPECT_EQ(CommunityFeedbackPrompt::Instance(), nullptr);

    // A prompt that a scene holds does not pass through AutoBootstrap, so it has to disable
    // itself. The 20 s outlast the 12 s settling time, so the missing prompt cannot be put down to
    // a wait that was too short.
    CommunityFeedbackPrompt& placed = Node::Create("Prompt").AddComponent<CommunityFeedbackPrompt>();
    game.Wait(20);
    EXPECT_FALSE(placed.IsEnabled());
    EXPECT_FALSE(Sees("HELP SHAPE THE GAME"));
    EXPECT_FALSE(Prefs::HasKey(CommunityFeedbackPrompt::SeenPref));
    EXPECT_FALSE(Prefs::HasKey(CommunityFeedbackPrompt::SessionCountPref));
}

TEST_F(CommunityFeedbackPromptTest, TheTenthStageAsksOnceAfterTheMenuSettlesAndNoThanksStillCounts) {
    profile->clearedStages = {"1-9", "1-10"};
    StartInTheMenu();
    game.Wait(10);
    EXPECT_FALSE(Sees("HELP SHAPE THE GAME"));  // the menu settles for 12 s first
    game.Wait(4);
    ASSERT_TRUE(Sees("HELP SHAPE THE GAME"));
    Shot("community_feedback_prompt");
    // The preference is set as soon as the prompt shows, before any answer, so a player who quits
    // at this point is not asked again.
    EXPECT_TRUE(Seen());
    EXPECT_EQ(Prefs::GetInt(CommunityFeedbackPrompt::SessionCountPref, 0), 1);
    EXPECT_EQ(events.Last("community_feedback")["action"].AsString(), "prompt_shown");
    EXPECT_EQ(events.Last("community_feedback")["trigger"].AsString(), "stage_1_10");
    EXPECT_EQ(events.Last("community_feedback")["surface"].AsString(), "retention_prompt");

    game.Tap("NO THANKS");
    game.Wait(0.5);
    EXPECT_FALSE(Sees("HELP SHAPE THE GAME"));
    EXPECT_EQ(events.Last("community_feedback")["action"].AsString(), "not_now");
    EXPECT_TRUE(Seen());
}

TEST_F(CommunityFeedbackPromptTest, TheThirdSessionAsksAndLeavingTheMenuStartsTheWaitAgain) {
    // Two stored sessions and the one that StartMonitoring adds make three, which gives the
    // trigger without a cleared stage.
    Prefs::SetInt(CommunityFeedbackPrompt::SessionCountPref, 2);
    CommunityFeedbackPrompt& prompt = StartInTheMenu();
    game.Wait(8);
    EXPECT_EQ(prompt.GetEligibilityTrigger(), "session_3");
    game.Load("Shop");
    game.Wait(20);
    EXPECT_FALSE(Sees("HELP SHAPE THE GAME"));  // only ever over the main menu
    game.Load("MainMenu");
    // The 8 s before the shop and these 8 s would make 16 s and pass the 12 s if they were added
    // up. Nothing shows, so the wait began again; 6 s more make 14 s in this visit.
    game.Wait(8);
    EXPECT_FALSE(Sees("HELP SHAPE THE GAME"));
    game.Wait(6);
    EXPECT_TRUE(Sees("HELP SHAPE THE GAME"));
    EXPECT_EQ(events.Last("community_feedback")["trigger"].AsString(), "session_3");
}

TEST_F(CommunityFeedbackPromptTest, NoTriggerBeforeTheTutorialOrTheThirdSessionAndNoneOnceSeen) {
    profile->tutorialComplete = false;
    profile->clearedStages = {"1-10"};
    CommunityFeedbackPrompt& prompt = StartInTheMenu();
    game.Wait(1);
    EXPECT_EQ(prompt.GetEligibilityTrigger(), std::nullopt);
    // Swaps the two conditions: the tutorial is now done, but the tenth stage is no longer
    // cleared. Neither state may give a trigger.
    profile->tutorialComplete = true;
    profile->clearedStages = {};
    EXPECT_EQ(prompt.GetEligibilityTrigger(), std::nullopt);  // one session counted of three
    EXPECT_EQ(prompt.SessionCount(), 1);

    // The stage alone would make the player eligible here, so only the stored preference holds the
    // prompt back.
    Prefs::SetInt(CommunityFeedbackPrompt::SeenPref, 1);
    profile->clearedStages = {"1-10"};
    game.Wait(20);
    EXPECT_FALSE(Sees("HELP SHAPE THE GAME"));
}

}  // namespace
}  // namespace qv::test
