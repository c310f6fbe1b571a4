/*
 * Drives battle starts and the settling of given-up battles against a service that only records
 * calls, and checks which call goes out first, what each start returns and which error code a
 * refusal leaves. A test begins a task, steps virtual time until a call waits or the task ends,
 * then inspects, answers, fails or drops the oldest call. Three pieces of state pass between the
 * steps: the approved ticket, the journalled result and the loaded scene. Their order therefore
 * decides whether a start is refused, settles an older battle first, or goes straight out.
 */
#include <gtest/gtest.h>

#include "app/scene_loader.h"
#include "backend/server/requests_fixture.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/battle_records.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/scene/scenes.h"
#include "platform/prefs.h"

namespace qv {
namespace {

using test::Await;

// The stage is the only part that varies. "hero-1" is also the instance id that QueueHeroLevel
// gives to its hero, so in the upgrade test the squad includes the hero being levelled.
std::shared_ptr<BattleSubmission> Stage(std::string stageId) {
    auto submission = std::make_shared<BattleSubmission>();
    submission->stageId = std::move(stageId);
    submission->heroInstanceIds = {"hero-1", "hero-2"};
    return submission;
}

class Battles : public test::RequestsTest {
protected:
    // Runs one start to its end and returns its result. A start that ends without a call returns
    // early, because reading FunctionName() with no call sent throws.
    bool Begin(const std::string& stageId, const std::string& ticket) {
        const Task<bool> start = backend->BeginBattle(Stage(stageId));
        EXPECT_TRUE(StepUntilSentOrDone(start));
        if (start.IsCompleted()) return start.Result();
        EXPECT_EQ(FunctionName(), "BeginBattle");
        EXPECT_EQ(Parameter()["stageId"], stageId);
        Answer(Json::Object({{"success", true}, {"ticket", ticket}, {"stageId", stageId}}));
        return Await(start);
    }
};

// While its battle scene is up, an approved battle is still being fought.
void EnterBattleScene() {
    // An ASSERT that fails in this helper returns from the helper only; the test that called it
    // goes on.
    Scenes::Register(SceneLoader::SCENE_BATTLE, [] {});
    ASSERT_TRUE(Scenes::Load(SceneLoader::SCENE_BATTLE));
    Scenes::ActivatePending();
}

void LeaveBattleScene() {
    Scenes::Register("Map", [] {});
    ASSERT_TRUE(Scenes::Load("Map"));
    Scenes::ActivatePending();
}

// A refused start is told apart by the service's own name for the error, so that a busy service or a lost connection
// offers the player a retry.
TEST_F(Battles, AFailedStartCarriesTheServicesErrorNameOrATransportError) {
    // A name given by the service becomes the error code and its message is kept. With both empty,
    // the client supplies its own code and text.
    const struct {
        ServiceErrorCode code;
        std::string message, name, wantCode, wantMessage;
    } cases[] = {
        {ServiceErrorCode::ServiceUnavailable, "Too many requests from this account", "rate_limited", "rate_limited",
         "Too many requests from this account"},
        {ServiceErrorCode::ConnectionError, "", "", "transport_error", "The battle service could not be reached"},
    };
    // Both cases use the same backend, so the first failed start must not block the second.
    for (const auto& c : cases) {
        const Task<bool> start = backend->BeginBattle(Stage("1-2"));
        ASSERT_TRUE(StepUntilSentOrDone(start));
        FailService(c.code, c.message, c.name);
        EXPECT_FALSE(Await(start));
        EXPECT_EQ(backend->LastBattleStartErrorCode(), c.wantCode);
        EXPECT_EQ(backend->LastBattleStartErrorMessage(), c.wantMessage);
    }
}

// The service freezes the squad as it stands there when the battle starts, and the game fights with the heroes that it
// shows: a start waits until the upgrades queued before it are confirmed, and a queue that waiting cannot settle
// refuses the start before anything is asked.
TEST_F(Battles, AStartWaitsForTheUpgradesInFlight) {
    namespace Queue = OptimisticUpgradeCoordinator;
    // The upgrade is sent and unanswered, so one call waits from here until ConfirmHeroLevel.
    const std::string requestId = QueueHeroLevel();
    EXPECT_EQ(FunctionName(), "RequestHeroProgression");

    // Paused, as after sends that failed, the queue is resumed only by a reconnect.
    Await(Queue::QuiesceForAuthoritativeRecoveryAsync(250));
    // StepUntilSentOrDone would return at once here, as the upgrade call is already waiting. The
    // test waits for the task itself instead, and allows it 1 virtual second to refuse.
    const Task<bool> held = backend->BeginBattle(Stage("1-2"));
    test::StepUntil([&] { return held.IsCompleted(); }, 1);
    ASSERT_TRUE(held.IsCompleted());
    EXPECT_FALSE(held.Result());
    EXPECT_EQ(backend->LastBattleStartErrorCode(), "upgrade_syncing");
    EXPECT_EQ(Pending(), 1u);

    Queue::ResumePendingAfterConnectivity();
    const Task<bool> start = backend->BeginBattle(Stage("1-2"));
    // Had the start not waited, these three seconds would let its own call go out and the count
    // would be 2.
    test::StepSeconds(3);
    EXPECT_EQ(Pending(), 1u) << "the start asked before the upgrade was confirmed";
    // Takes the upgrade call off the service, which brings Pending() to 0. The next call seen is
    // then the one from the start.
    ConfirmHeroLevel(requestId);
    ASSERT_TRUE(StepUntilSentOrDone(start));
    EXPECT_FALSE(Queue::HasPending());
    ASSERT_EQ(FunctionName(), "BeginBattle");
    Answer(Json::Object({{"success", true}, {"ticket", "ticket-1"}, {"stageId", "1-2"}}));
    EXPECT_TRUE(Await(start));
    EXPECT_EQ(profile->FindOwnedHero("Hero")->level, 2);
}

TEST_F(Battles, GivingUpABattleSettlesItSoThatTheNextOneMayStart) {
    ASSERT_TRUE(Begin("1-2", "ticket-1"));
    EnterBattleScene();
    // Nothing answers a call here, so the start has to end by itself.
    EXPECT_FALSE(Await(backend->BeginBattle(Stage("1-3"))));
    EXPECT_EQ(backend->LastBattleStartErrorCode(), "battle_start_in_progress") << "the approved battle is unsettled";

    const Task<> giveUp = backend->SettleAbandonedBattle();
    ASSERT_TRUE(StepUntilSentOrDone(giveUp));
    EXPECT_EQ(FunctionName(), "SubmitBattleResult");
    EXPECT_EQ(Parameter()["ticket"], "ticket-1");
    EXPECT_EQ(Parameter()["victory"], false);
    EXPECT_TRUE(backend->HasPendingBattleResult()) << "journalled before it is sent";
    Answer(Json::Object({{"success", true}, {"validated", true}, {"stageId", "1-2"}, {"victory", false}}));
    Await(giveUp);
    EXPECT_FALSE(backend->HasPendingBattleResult());

    LeaveBattleScene();
    // Begin expects BeginBattle as the oldest call, which also shows that the settled defeat is
    // not sent a second time.
    EXPECT_TRUE(Begin("1-3", "ticket-2"));
}

TEST_F(Battles, ABattleLeftOpenByItsSceneIsGivenUpWhenAnotherStageStarts) {
    ASSERT_TRUE(Begin("1-2", "ticket-1"));
    EnterBattleScene();
    // The scene name stays the same, but the approved battle belongs to the earlier load. With a
    // single load, as in the test above, the next start is refused instead.
    EnterBattleScene();  // a fresh battle scene, which asks for its own stage

    // One start makes two calls in turn, the defeat of the old battle and then its own request,
    // while the caller holds a single task.
    const Task<bool> next = backend->BeginBattle(Stage("1-3"));
    ASSERT_TRUE(StepUntilSentOrDone(next));
    ASSERT_EQ(FunctionName(), "SubmitBattleResult") << "the left battle is settled first, not refused";
    EXPECT_EQ(Parameter()["ticket"], "ticket-1");
    EXPECT_EQ(Parameter()["victory"], false);
    Answer(Json::Object({{"success", true}, {"validated", true}, {"stageId", "1-2"}, {"victory", false}}));
    ASSERT_TRUE(StepUntilSentOrDone(next));
    EXPECT_EQ(FunctionName(), "BeginBattle");
    EXPECT_EQ(Parameter()["stageId"], "1-3");
    Answer(Json::Object({{"success", true}, {"ticket", "ticket-2"}, {"stageId", "1-3"}}));
    EXPECT_TRUE(Await(next));
    EXPECT_FALSE(backend->HasPendingBattleResult());
}

TEST_F(Battles, ALeftBattleWhoseDefeatIsNotSettledStillRefusesTheNextStart) {
    ASSERT_TRUE(Begin("1-2", "ticket-1"));
    // The scene is left without SettleAbandonedBattle, so the settling falls to the next
    // BeginBattle.
    LeaveBattleScene();
    const Task<bool> next = backend->BeginBattle(Stage("1-3"));
    ASSERT_TRUE(StepUntilSentOrDone(next));
    ASSERT_EQ(FunctionName(), "SubmitBattleResult");
    // Every send is dropped until the client stops trying. The loop has no limit of its own and
    // fixes no number of tries.
    while (!next.IsCompleted()) {
        if (Pending() > 0) Lose();
        test::StepSeconds(1);
    }
    EXPECT_FALSE(next.Result());
    EXPECT_TRUE(backend->HasPendingBattleResult()) << "the defeat stays journalled for the next start";
    EXPECT_EQ(backend->LastBattleStartErrorCode(), "battle_result_pending");
}

TEST_F(Battles, AGivenUpBattleWhoseAnswerIsLostIsSettledBeforeTheNextStart) {
    ASSERT_TRUE(Begin("1-2", "ticket-1"));
    const Task<> giveUp = backend->SettleAbandonedBattle();
    ASSERT_TRUE(StepUntilSentOrDone(giveUp));
    while (!giveUp.IsCompleted()) {
        if (Pending() > 0) Lose();
        test::StepSeconds(1);
    }
    // A lost answer does not tell whether the service settled the battle, so the record has to
    // outlive the failed attempt.
    ASSERT_TRUE(backend->HasPendingBattleResult());

    const Task<bool> next = backend->BeginBattle(Stage("1-3"));
    ASSERT_TRUE(StepUntilSentOrDone(next));
    EXPECT_EQ(FunctionName(), "SubmitBattleResult") << "the journalled defeat goes first";
    Answer(Json::Object({{"success", true}, {"validated", true}, {"stageId", "1-2"}, {"victory", false}}));
    // The same task goes on to its own request once the defeat is answered.
    ASSERT_TRUE(StepUntilSentOrDone(next));
    EXPECT_EQ(FunctionName(), "BeginBattle");
    Answer(Json::Object({{"success", true}, {"ticket", "ticket-2"}, {"stageId", "1-3"}}));
    EXPECT_TRUE(Await(next));
}

}  // namespace
}  // namespace qv
