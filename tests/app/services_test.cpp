/*
 * Runs the online side of GameServices and the ConnectivityMonitor against a scripted server and a
 * fake service client. A test lets a server call hang or holds back an answer, changes something
 * in the meantime, such as the focus, the account or a newer request, and then releases it. What
 * counts is that each result reaches the shared profile at most once and only while it is still
 * current. The outcome is read from the profile, the server's call counts, tracked events, the
 * active scene and the text shown.
 */
#include <gtest/gtest.h>

#include "app/connectivity_monitor.h"
#include "app/game_services.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "platform/device.h"
#include "support/builders.h"
#include "support/fake_service_client.h"
#include "support/game_test.h"
#include "support/scripted_server.h"
#include "support/test_account.h"
#include "support/tracked_events.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

class OnlineServices : public test::GameTest {
protected:
    void SetUp() override {
        // An account change and a cut device link both load this scene, so it has to be registered
        // under this name.
        Scenes::Register("Boot", [] {});
        test::SignIn(server, profile);
        GameServices::AuthoritativeProfileApplied().Subscribe(kForever, [this] { ++published; });
    }

    static GameServices& Services() { return *GameServices::Instance(); }

    static std::shared_ptr<TrustedProfileSnapshot> SnapshotWithGold(int gold) {
        auto snapshot = std::make_shared<TrustedProfileSnapshot>();
        snapshot->success = true;
        snapshot->gold = gold;
        return snapshot;
    }

    // The settlement id "s1" is the one Settle submits, so an answer seen live and the same answer
    // recovered later are recognised as one battle.
    static BattleResult Win() {
        return {
            .success = true, .validated = true, .reportedVictory = true, .clientSettlementId = "s1", .starsEarned = 2};
    }

    // Hands the answer over as a task without waiting for it, so a test can leave it pending and
    // act before it arrives. An empty task stands for a server that gave no result.
    static Task<BattleResult> Settle(Task<BattleResult> answer) {
        const BattleSubmission submission{.stageId = "1-2", .victory = true, .clientSettlementId = "s1"};
        return Services().ObserveLiveBattleSettlementAsync(answer, std::make_shared<BattleSubmission>(submission), 0,
                                                           {.gameplayStageId = "1-2"});
    }

    // Recovery starts when focus returns, so focus is dropped first to make a real change. The
    // five frames give the started work time to finish.
    static void Refocus() {
        Application::SetFocused(false);
        Application::SetFocused(true);
        test::StepFrames(5);
    }

    std::shared_ptr<test::ScriptedServer> server = std::make_shared<test::ScriptedServer>();
    std::shared_ptr<PlayerProfile> profile = test::MakeProfile();
    test::TrackedEvents events;
    int published = 0;
};

// The second call gets the very same task even though it passes true, so one request serves both.
// After the snapshot is applied, a call at 44 seconds completes at once without the server, and
// one at 46 seconds makes the second fetch.
TEST_F(OnlineServices, ARefreshIsSharedAndThenStaysFreshForAWhile) {
    server->snapshots.Hang();
    const Task<bool> first = Services().RefreshTrustedProfileAsync();
    EXPECT_EQ(Services().RefreshTrustedProfileAsync(true), first);
    server->snapshots.Release(SnapshotWithGold(777));
    EXPECT_TRUE(test::Await(first));
    EXPECT_EQ(profile->gold, 777);
    EXPECT_EQ(published, 1);

    test::StepSeconds(44);
    EXPECT_TRUE(Services().RefreshTrustedProfileAsync().IsCompleted());
    test::StepSeconds(2);
    Services().RefreshTrustedProfileAsync();
    EXPECT_EQ(server->snapshots.Calls(), 2);
}

// The progression request makes the fetch in flight out of date, since its snapshot may predate
// the progress. Its gold of 1 is therefore dropped and its task yields false. A second fetch
// follows by itself and brings the 2.
TEST_F(OnlineServices, ASnapshotOvertakenByANewerRequestIsDroppedAndFetchedAgain) {
    server->snapshots.Hang();
    const Task<bool> overtaken = Services().RefreshTrustedProfileAsync();
    Services().RequestTrustedProfileRefreshAfterProgression();
    server->snapshots.Release(SnapshotWithGold(1));
    EXPECT_FALSE(test::Await(overtaken));
    EXPECT_NE(profile->gold, 1);

    // The second fetch must already be waiting here, or the release below would have no call to
    // answer.
    ASSERT_EQ(server->snapshots.Calls(), 2);
    server->snapshots.Release(SnapshotWithGold(2));
    test::StepFrames();
    EXPECT_EQ(profile->gold, 2);
}

// The server still holds the battle that was settled live. Recovery clears it there, but the
// shared settlement id keeps it from being confirmed a second time.
TEST_F(OnlineServices, ABattleSeenLiveAndThenRecoveredIsSettledOnce) {
    test::Await(Settle(FromResult(Win())));
    EXPECT_EQ(profile->GetStarsForStage("1-2"), 2);
    server->pendingBattle = Win();
    Refocus();
    EXPECT_FALSE(server->pendingBattle);
    EXPECT_EQ(events.Count("battle_result_confirmation"), 1);
}

// An expired ticket leaves the outcome open, so no stars are given and the battle is deferred
// rather than lost. The server's pending copy is picked up when focus returns.
TEST_F(OnlineServices, AnUnconfirmedBattleWaitsInTheOutboxAndIsRecovered) {
    server->pendingBattle = Win();
    test::Await(Settle(FromResult(BattleResult{.errorCode = "TICKET_EXPIRED"})));
    EXPECT_EQ(events.Last("battle_result_settlement_deferred")["retry_action"], "new_ticket_required");
    EXPECT_EQ(profile->GetStarsForStage("1-2"), 0);
    Refocus();
    game.UntilText("Previous battle rewards recovered.");
}

// The missing answer is turned into a result with its own error code, and the stage is filled in
// from what was submitted, so callers need not handle an empty result.
TEST_F(OnlineServices, ARejectedVictoryTellsThePlayer) {
    const BattleResult result = test::Await(Settle({}));
    EXPECT_EQ(result.errorCode, "empty_result");
    EXPECT_EQ(result.stageId, "1-2");
    game.UntilText("The server did not answer, so the victory was not saved. Reconnect before the next battle.");
}

// The server did answer here, so its error code is passed through unchanged and the player is told
// to replay the stage instead of to reconnect.
TEST_F(OnlineServices, AVictoryThatTheServerCouldNotConfirmSaysSoRatherThanBlamingTheConnection) {
    const BattleResult result = test::Await(Settle(FromResult(BattleResult{.errorCode = "battle_integrity_review"})));
    EXPECT_EQ(result.errorCode, "battle_integrity_review");
    game.UntilText("The server could not confirm this victory, so it was not saved. Play the stage again to clear it.");
}

// A device whose link a reset of the password cut while it played goes back to the start, which asks the player to
// sign in; other refusals leave it where it is.
TEST_F(OnlineServices, ADeviceCutWhileItPlaysGoesBackToTheStart) {
    Scenes::Register("MainMenu", [] {});
    Scenes::Load("MainMenu");
    test::StepFrames(2);
    // Both refusals carry the code 403, so only the error name can tell them apart.
    ServiceClient::ErrorReceived().Raise(ServiceError{.httpCode = 403, .errorName = "AccountNotFound"});
    test::StepFrames(2);
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    ServiceClient::ErrorReceived().Raise(ServiceError{.httpCode = 403, .errorName = "DeviceLinkCut"});
    test::StepFrames(2);
    EXPECT_EQ(Scenes::ActiveName(), "Boot");
}

// The caller still gets the validated answer, but the win belongs to the session before the
// restart, so the profile keeps 0 stars.
TEST_F(OnlineServices, AnAnswerAfterAnAccountChangeIsHandedBackButNotApplied) {
    const CompletionSource<BattleResult> answer;
    const Task<BattleResult> settlement = Settle(answer.GetTask());
    Services().RestartForAccountChange();
    answer.TrySetResult(Win());
    EXPECT_TRUE(test::Await(settlement).validated);
    EXPECT_EQ(profile->GetStarsForStage("1-2"), 0);
    EXPECT_EQ(Scenes::ActiveName(), "Boot");
}

TEST_F(OnlineServices, RepeatedFocusStartsOneRecoveryAndAPauseSaves) {
    // The hanging call keeps the first recovery in flight, so the second return of focus has to
    // join it instead of starting another.
    server->economyRecovery.Hang();
    Refocus();
    Refocus();
    EXPECT_EQ(server->economyRecovery.Calls(), 1);
    Application::SetPaused(true);
    EXPECT_EQ(server->On(&IBackendService::SavePlayerProfile).Calls(), 1);
}

class Connectivity : public OnlineServices {
protected:
    void SetUp() override {
        OnlineServices::SetUp();
        Services().backendType = BackendType::PlayFab;
        ConnectivityMonitor::ConnectionLost().Subscribe(kForever, [this] { ++lost; });
        ConnectivityMonitor::ConnectionRestored().Subscribe(kForever, [this] { ++restored; });
    }

    // Picks the connection probes, which are GetTime calls, out of all the client's requests, in
    // the order they were sent. The list is built anew on each call, so a later call also sees
    // newer probes.
    std::vector<test::FakeServiceClient::Request> Probes() const {
        std::vector<test::FakeServiceClient::Request> probes;
        for (const auto& request : client->requests) {
            if (request.operation == ServiceOperation::GetTime) probes.push_back(request);
        }
        return probes;
    }

    std::shared_ptr<test::FakeServiceClient> client = test::FakeServiceClient::InstallFor("player-1");
    int lost = 0;
    int restored = 0;
};

// No probe is sent in the first 2.9 seconds, and by 20.9 seconds a second one is out and the popup
// shows. The late failure of the first probe must not count as another loss. The success of the
// second closes the outage, so lost and restored both end at 1.
TEST_F(Connectivity, AnUnansweredProbeOpensAnOutageThatOnlyANewerOneEnds) {
    Device::Facts().networkReachable = false;
    test::StepSeconds(2.9);
    EXPECT_TRUE(Probes().empty());
    test::StepSeconds(18);
    EXPECT_TRUE(SystemPopupController::IsNetworkVisible());
    ASSERT_EQ(Probes().size(), 2u);

    Probes()[0].fail({.error = ServiceErrorCode::ConnectionError});
    Device::Facts().networkReachable = true;
    Probes()[1].succeed(Json::Object());
    EXPECT_FALSE(SystemPopupController::IsNetworkVisible());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(server->economyRecovery.Calls(), 1) << "a restored connection starts the recovery";
}

// The 401 shows that the server can be reached but the session is no longer valid. The stored boot
// callback therefore runs with the login dropped, and no restored connection is announced, as no
// outage was ended.
TEST_F(Connectivity, AnExpiredSessionRetriesTheBootWithoutItsCredentials) {
    bool retried = false;
    ConnectivityMonitor::Instance()->ShowBootFailure([&] { retried = true; });
    ConnectivityMonitor::Instance()->RetryNow();
    Probes().at(0).fail({.error = ServiceErrorCode::InvalidSessionTicket, .httpCode = 401});
    EXPECT_TRUE(retried);
    EXPECT_FALSE(client->IsClientLoggedIn());
    EXPECT_EQ(restored, 0);
}

}  // namespace
}  // namespace qv
