/*
 * Drives the tutorial step on the signed-in profile along three routes: a battle result confirmed
 * by the server, the stars the client has stored, and the list of cleared stages. They share one
 * field, tutorialStep, where 1 still needs the first battle, 50 follows it and 100 goes with
 * tutorialComplete. Outcomes are read from that field, return values, tracked events and the save
 * count.
 */
#include "core/records/battle_records.h"
#include "support/signed_in_test.h"
#include "support/tracked_events.h"
#include "tutorial/tutorial_director.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

using TutorialProgressTest = test::SignedInTest;

BattleResult Victory(const std::string& stageId, int stars = 3) {
    BattleResult result;
    result.success = result.validated = true;
    result.stageId = stageId;
    result.starsEarned = stars;
    return result;
}

TEST_F(TutorialProgressTest, OnlyAConfirmedVictoryOnTheFirstStageMovesOn) {
    test::TrackedEvents events;
    profile->tutorialComplete = false;
    profile->tutorialStep = 1;
    const auto reasonFor = [&](const std::string& stageId, const BattleResult& result) {
        TutorialDirector::OnServerConfirmedBattleResult(stageId, result, "test");
        return events.Last("tutorial_routing")["reason"].AsString();
    };
    EXPECT_EQ(reasonFor("1-1", Victory("1-1", 0)), "unconfirmed_battle_result");
    EXPECT_EQ(reasonFor("1-2", Victory("1-1")), "wrong_battle_stage");
    EXPECT_TRUE(TutorialState::RequiresFirstBattle());
    // An empty stage id is accepted because the result itself names 1-1, while the contradicting
    // "1-2" above was refused.
    EXPECT_EQ(reasonFor("", Victory("1-1")), "verified_battle_result");
    EXPECT_EQ(profile->tutorialStep, 50);
    EXPECT_FALSE(TutorialDirector::OnServerConfirmedBattleResult("1-1", Victory("1-1"), "test"));

    // Completing twice must leave one event and no extra save, so the total stays at two for the
    // whole test.
    TutorialState::Complete();
    TutorialState::Complete();
    EXPECT_TRUE(profile->tutorialComplete);
    EXPECT_EQ(events.Count("tutorial_completed"), 1);
    EXPECT_EQ(Saves(), 2);
}

TEST_F(TutorialProgressTest, TheClientsOwnReadingOfTheFirstClearIsSavedAtOnce) {
    profile->tutorialComplete = false;
    profile->tutorialStep = 1;
    EXPECT_FALSE(TutorialState::ApplyConfirmedFirstBattleResult(Victory("1-2"), "test"));
    EXPECT_FALSE(TutorialState::ReconcileFirstBattleFromVerifiedProgress("test"));
    profile->SetStarsForStage("1-1", 1);
    EXPECT_TRUE(TutorialState::ReconcileFirstBattleFromVerifiedProgress("test"));
    EXPECT_EQ(profile->tutorialStep, 50);
    EXPECT_EQ(Saves(), 1);
}

TEST_F(TutorialProgressTest, TrustedProgressMovesTheStepInEitherDirection) {
    // Neighbouring cases need different steps, since the first call must report a change from the
    // step the previous case left. Malformed names count for nothing and give 1, yet "02-01" is
    // read as numbers and gives 100.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"1-1"}, 50}, {{"1-1", "2-3"}, 100}, {{"10-1", "1-1-1", "a-2", "-1", ""}, 1}, {{"02-01"}, 100}, {{}, 1}};
    for (const auto& [cleared, step] : cases) {
        profile->clearedStages = cleared;
        EXPECT_TRUE(TutorialDirector::ReconcileServerConfirmedProgress("test", false));
        EXPECT_EQ(profile->tutorialStep, step);
        EXPECT_EQ(profile->tutorialComplete, step == 100);
        EXPECT_FALSE(TutorialDirector::ReconcileServerConfirmedProgress("test", false));
    }
}

}  // namespace
}  // namespace qv
