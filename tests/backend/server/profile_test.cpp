/*
 * Tests how the backend fetches the trusted snapshot, builds a player's profile from it and saves
 * the few values the client may write. A load combines the snapshot, which it cannot do without,
 * with optional user data. Saves are gathered, compared with what the service last confirmed and
 * sent as the difference. In each of the three paths an account change makes the work under way
 * worthless.
 */
#include "backend/server/server_client.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "platform/prefs.h"
#include "support/test_account.h"

namespace qv {
namespace {

using test::Await;
using Op = ServiceOperation;

Json Snapshot(int64_t gold) { return Json::Object({{"success", true}, {"gold", gold}}); }
// The error code that makes the backend try again, with the server's hint for the pause.
Json Busy(int retryAfterMs) {
    return Json::Object(
        {{"success", false}, {"errorCode", "player_resource_processing"}, {"retryAfterMs", retryAfterMs}});
}
// Builds the shape in which the service returns user data: each key holds an object whose Value is
// a string, numbers and flags included.
Json UserData(std::initializer_list<std::pair<const char*, const char*>> values) {
    Json data = Json::Object();
    for (const auto& [key, value] : values) data.Set(key, Json::Object({{"Value", value}}));
    return Json::Object({{"Data", data}});
}

class TrustedProfile : public test::ServerClientTest {
protected:
    TrustedProfile() { SignInAs("P1"); }
};

TEST_F(TrustedProfile, RetryPausesGrowAndFollowTheServersHint) {
    TrustedProfileSnapshot busy{.errorCode = "player_resource_processing", .retryAfterMs = 3000};
    // The pause has a random part, so one draw would prove little. A hint of 3000 gives 3075 to
    // 3250: between 75 and 250 is added.
    for (int draw = 0; draw < 20; ++draw) {
        const int delay = PlayFabBackend::TrustedProfileRetryDelayMs(&busy, 0);
        EXPECT_TRUE(delay >= 3075 && delay <= 3250) << delay;
        const int plain = PlayFabBackend::TrustedProfileRetryDelayMs(nullptr, 1);
        EXPECT_TRUE(plain >= 575 && plain <= 750) << plain;
    }
    busy.retryAfterMs = 60'000;
    // The limit applies to the sum, so a hint of 60000 gives exactly 10000 with no random part on
    // top.
    EXPECT_EQ(PlayFabBackend::TrustedProfileRetryDelayMs(&busy, 0), 10'000);
    busy.retryAfterMs = 0;
    // Without a hint the busy code still lengthens the pause: at least 2025 on the second try,
    // against 750 at most when there is no snapshot.
    const int second = PlayFabBackend::TrustedProfileRetryDelayMs(&busy, 1);
    EXPECT_TRUE(second >= 2025 && second <= 2200) << second;
}

TEST_F(TrustedProfile, ARunTimeFetchRetriesABusyServerAtMostFourCalls) {
    const Task<std::shared_ptr<TrustedProfileSnapshot>> fetch = backend->FetchTrustedProfileSnapshot();
    for (int call = 0; call < 4; ++call) {
        ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::ExecuteCloudScript) == 1; }, 5)) << call;
        const Json body = service->AnswerFunction(Busy(0));
        EXPECT_EQ(body["FunctionName"], "GetTrustedProfile");
        EXPECT_EQ(body["GeneratePlayStreamEvent"], false);
    }
    EXPECT_EQ(Await(fetch)->errorCode, "player_resource_processing") << "the fourth failure is the answer";
    // Time enough for a fifth call, which must not come.
    test::StepSeconds(5);
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 0);

    const auto refused = backend->FetchTrustedProfileSnapshot();
    // Another error code is final: one answer ends the fetch. The same holds for a null result,
    // which is reported as invalid_response.
    service->AnswerFunction(Json::Object({{"success", false}, {"errorCode", "invalid_request"}}));
    EXPECT_EQ(Await(refused)->errorCode, "invalid_request");
    const auto empty = backend->FetchTrustedProfileSnapshot();
    service->AnswerFunction(nullptr);
    EXPECT_EQ(Await(empty)->errorCode, "invalid_response");
}

TEST_F(TrustedProfile, AnAccountChangeDuringACallDiscardsItsAnswer) {
    const auto fetch = backend->FetchTrustedProfileSnapshot();
    backend->InvalidateAccountContextForRestart();
    // A good snapshot, but it was asked for under the old session, so its gold must not reach
    // whoever signs in next.
    service->AnswerFunction(Snapshot(5));
    EXPECT_EQ(Await(fetch)->errorCode, "account_changed");
}

using ProfileLoad = test::ServerClientTest;

TEST_F(ProfileLoad, AReturningPlayerGetsTheSnapshotOverItsOwnKeys) {
    SignInAs("P1");
    const Task<std::shared_ptr<PlayerProfile>> load = backend->LoadPlayerProfile();
    // Just these three keys are requested. The odd values do not fail the load: "True" is read as
    // false and "abc" as step 0.
    const Json keys = service->Answer(
        Op::GetUserData, UserData({{"displayName", "Robin"}, {"tutorialComplete", "True"}, {"tutorialStep", "abc"}}));
    EXPECT_EQ(keys["Keys"], Json::Array({"displayName", "tutorialComplete", "tutorialStep"}));
    // Gold comes from the snapshot, not from the user data.
    service->AnswerFunction(Json::Object({{"success", true}, {"gold", 120}}));
    const auto profile = Await(load);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->playerId, "P1");
    EXPECT_EQ(profile->displayName, "Robin");
    EXPECT_FALSE(profile->tutorialComplete) << "only \"true\" is true";
    EXPECT_EQ(profile->tutorialStep, 0);
    EXPECT_EQ(profile->gold, 120);
}

TEST_F(ProfileLoad, LostUserDataLeavesTheSnapshotAlone) {
    SignInAs("P1");
    const auto load = backend->LoadPlayerProfile();
    // The user data request stays unanswered until its limit passes. The load then goes on with
    // defaults, which is where the name "Hero" comes from.
    service->AnswerFunction(Snapshot(40));
    const auto profile = Await(load);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->displayName, "Hero");
    EXPECT_EQ(profile->gold, 40);
    EXPECT_TRUE(test::WasLogged("Optional boot UserData timed out"));
}

TEST_F(ProfileLoad, AFreshAccountIsBuiltFromTheSnapshotAlone) {
    SignInAs("P1", true);
    const auto load = backend->LoadPlayerProfile();
    // A fresh account has no user data to read, so the load does not wait for any.
    EXPECT_EQ(service->Waiting(Op::GetUserData), 0);
    service->AnswerFunction(Snapshot(10));
    EXPECT_EQ(Await(load)->gold, 10);
}

TEST_F(ProfileLoad, NoConfirmedSnapshotNoProfile) {
    SignInAs("P1");
    test::ExpectError("Trusted profile unavailable; refusing untrusted client profile");
    const auto busy = backend->LoadPlayerProfile();
    service->Answer(Op::GetUserData, UserData({}));
    // Answers each new try until the load gives up, however many there are. The frames have to be
    // stepped, or the pauses between tries would not pass.
    while (!busy.IsCompleted()) {
        if (service->Waiting(Op::ExecuteCloudScript) > 0) service->AnswerFunction(Busy(2000));
        test::StepFrames();
    }
    EXPECT_EQ(busy.Result(), nullptr);

    const auto changed = backend->LoadPlayerProfile();
    backend->InvalidateAccountContextForRestart();
    service->Answer(Op::GetUserData, UserData({}));
    service->AnswerFunction(Snapshot(1));
    // Both answers are good, yet the profile is withheld because the account changed while they
    // were on their way.
    EXPECT_EQ(Await(changed), nullptr);
}

class ProfileSave : public test::ServerClientTest {
protected:
    ProfileSave() {
        SignInAs("P1");
        // The save is tied to the profile's player: the last test below shows one with P1's id
        // refused once P2 is signed in.
        profile->playerId = "P1";
    }

    // Returns a copy, so each save has its own object and the shared profile keeps its values.
    std::shared_ptr<PlayerProfile> Named(const std::string& name, int step = 0) {
        auto copy = std::make_shared<PlayerProfile>(*profile);
        copy->displayName = name;
        copy->tutorialStep = step;
        return copy;
    }

    std::shared_ptr<PlayerProfile> profile = std::make_shared<PlayerProfile>();
};

TEST_F(ProfileSave, CoalescesSavesAndSendsOnlyWhatChanged) {
    // An empty name is sent as "Hero". Nothing has been confirmed yet, so this first save carries
    // all three keys.
    profile->displayName.clear();
    const Task<bool> first = backend->SavePlayerProfile(profile);
    const Json all = service->Answer(Op::UpdateUserData, Json::Object());
    EXPECT_EQ(all["Data"],
              Json::Object({{"displayName", "Hero"}, {"tutorialComplete", "false"}, {"tutorialStep", "0"}}));
    EXPECT_TRUE(Await(first));

    const Task<bool> a = backend->SavePlayerProfile(Named("Ann", 1));
    test::StepSeconds(0.05);
    const Task<bool> b = backend->SavePlayerProfile(Named("Bea", 2));
    const Task<bool> c = backend->SavePlayerProfile(Named("Cid", 3));
    EXPECT_TRUE(a == b && b == c) << "callers share the running save";
    // The save is held back to gather others: nothing goes out for 1.5 seconds, then one request
    // follows within another second.
    EXPECT_FALSE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) > 0; }, 1.5));
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) > 0; }, 1));
    // The newest values win, so Ann and Bea are never sent. tutorialComplete is left out because
    // it equals what the first save confirmed.
    EXPECT_EQ(service->Answer(Op::UpdateUserData, Json::Object())["Data"],
              Json::Object({{"displayName", "Cid"}, {"tutorialStep", "3"}}));
    EXPECT_TRUE(Await(c));

    EXPECT_TRUE(Await(backend->SavePlayerProfile(Named("Cid", 3))));
    EXPECT_EQ(service->Waiting(Op::UpdateUserData), 0) << "nothing changed, nothing sent";
}

TEST_F(ProfileSave, AnUnconfirmedWriteIsSentAgainAndAnOldAccountsIsNot) {
    const Task<bool> lost = backend->SavePlayerProfile(Named("Ann"));
    // Taken and not answered, so the write stays unconfirmed and the save ends by its limit.
    service->Take(Op::UpdateUserData);
    EXPECT_FALSE(Await(lost, 20));
    EXPECT_TRUE(test::WasLogged("SavePlayerProfile timed out."));

    const Task<bool> again = backend->SavePlayerProfile(Named("Ann"));
    ASSERT_TRUE(test::StepUntil([&] { return service->Waiting(Op::UpdateUserData) > 0; }, 3));
    // The same name is sent again, because the comparison is with confirmed values and not with
    // the last ones sent.
    EXPECT_EQ(service->Answer(Op::UpdateUserData, Json::Object())["Data"]["displayName"], "Ann");
    EXPECT_TRUE(Await(again));

    backend->InvalidateAccountContextForRestart();
    SignInAs("P2");
    // The profile still carries P1's id. Writing it now would put the old player's name on P2's
    // account, so the save fails and no request follows.
    EXPECT_FALSE(Await(backend->SavePlayerProfile(Named("Old"))));
    test::StepSeconds(3);
    EXPECT_EQ(service->Waiting(Op::UpdateUserData), 0);
}

}  // namespace
}  // namespace qv
