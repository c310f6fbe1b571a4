/*
 * Checks daily, mission, Battle Pass, star and comeback rewards, from the local check of a claim's
 * key to the result of a failed call. Valid operations are compared with the function, parameter
 * and event flag they send. The daily reward tests then follow the repeats after a busy refusal
 * and the ways a changed account ends them, and the last test loses two answers at once to compare
 * their failures.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "backend/server/requests_fixture.h"
#include "core/records/battle_pass_records.h"
#include "core/records/daily_reward_records.h"
#include "core/records/mission_records.h"
#include "core/records/reward_records.h"

namespace qv {
namespace {

using test::Await;
using test::StepSeconds;

// Tracks "7" and "30" are sent in these tests, while "14" and an empty track are refused before a
// call.
DailyRewardClaimRequest DailyClaim(std::string track = "7") {
    return {.requestId = "daily-1", .track = std::move(track), .claimDay = "2026-12-26"};
}

// It builds a refusal of any code, so it also serves for already_claimed, which is not a busy code
// and must not be repeated.
Json Busy(const char* code, int retryAfterMs = 0) {
    return Json::Object({{"success", false}, {"errorCode", code}, {"retryAfterMs", retryAfterMs}});
}

class Rewards : public test::RequestsTest {};

TEST_F(Rewards, ClaimsWithAnInvalidKeyAreRefusedWithoutACall) {
    // The parameter is auto because every operation has its own result type; the lambda needs only
    // success and errorCode from it. Pending is read after the await, so a call sent by mistake
    // would be counted.
    const auto refused = [&](auto task) {
        auto result = Await(task);
        return std::tuple(result.success, result.errorCode, Pending());
    };
    const auto invalid = std::tuple(false, std::string("invalid_request"), size_t{0});
    EXPECT_EQ(refused(backend->ClaimDailyReward(DailyClaim("14"))), invalid);
    EXPECT_EQ(refused(backend->ClaimDailyReward(DailyClaim(""))), invalid);
    // The track is valid here, but the request id and the claim day are missing.
    EXPECT_EQ(refused(backend->ClaimDailyReward({.track = "7"})), invalid);
    EXPECT_EQ(refused(backend->ClaimMissionReward({.requestId = "m-1"})), invalid);
    EXPECT_EQ(refused(backend->ClaimDailyMissionBundle({})), invalid);
    // 0 and 101 lie just outside the accepted tiers; tier 100 is sent in the next test.
    for (int tier : {0, 101}) {
        EXPECT_EQ(refused(backend->ClaimBattlePassReward({.requestId = "bp", .seasonId = "s1", .tierNumber = tier})),
                  invalid);
    }
    EXPECT_EQ(refused(backend->ClaimStarReward({.requestId = "s", .kind = "Chapter", .threshold = 1})), invalid);
    EXPECT_EQ(refused(backend->ClaimStarReward({.requestId = "s", .kind = "boss", .threshold = 0})), invalid);
    EXPECT_EQ(refused(backend->RequestComebackReward({.requestId = "c", .action = "State"})), invalid);
}

TEST_F(Rewards, EachOperationCallsItsFunctionWithItsParameter) {
    struct Sent {
        std::string function;
        Json parameter;
        bool event;
    };
    const auto sent = [&](auto task) {
        test::StepFrames(2);
        EXPECT_EQ(Pending(), 1u);
        // The details are copied before the answer, because they describe the pending call and
        // answering ends it.
        Sent call{FunctionName(), Parameter(), Body()["GeneratePlayStreamEvent"].AsBool()};
        Answer(Json::Object({{"success", true}}));
        EXPECT_TRUE(Await(task).success) << call.function;
        return call;
    };
    // The last argument tells whether the call also raises a PlayStream event. The three state
    // reads do not, while the claims do.
    const auto expect = [](const Sent& call, const char* function, const Json& parameter, bool event) {
        EXPECT_EQ(std::tuple(call.function, call.parameter, call.event), std::tuple(function, parameter, event));
    };
    expect(sent(backend->GetDailyRewardState()), "GetDailyRewardState", Json::Object(), false);
    expect(sent(backend->ClaimDailyReward(DailyClaim("30"))), "ClaimDailyReward", ToJson(DailyClaim("30")), true);
    expect(sent(backend->GetMissionState()), "GetMissionState", Json::Object(), false);
    const MissionClaimRequest mission{.requestId = "m-1", .missionId = "kill_10"};
    expect(sent(backend->ClaimMissionReward(mission)), "ClaimMissionReward", ToJson(mission), true);
    const MissionBundleClaimRequest bundle{.requestId = "b-1"};
    expect(sent(backend->ClaimDailyMissionBundle(bundle)), "ClaimDailyMissionBundle", ToJson(bundle), true);
    // The other two state reads send an empty object, but this one must name the schedule version.
    expect(sent(backend->GetBattlePassState()), "GetBattlePassState", Json::Object({{"battlePassScheduleVersion", 3}}),
           false);
    const BattlePassClaimRequest pass{.requestId = "bp", .seasonId = "s1", .tierNumber = 100, .premium = true};
    expect(sent(backend->ClaimBattlePassReward(pass)), "ClaimBattlePassReward", ToJson(pass), true);
    const StarRewardClaimRequest star{.requestId = "s", .kind = "hard_chapter", .chapterNumber = 2, .threshold = 9};
    expect(sent(backend->ClaimStarReward(star)), "ClaimStarReward", ToJson(star), true);
    const ComebackRewardRequest comeback{.requestId = "c", .action = "claim"};
    expect(sent(backend->RequestComebackReward(comeback)), "ComebackReward", ToJson(comeback), true);
}

TEST_F(Rewards, ABusyDailyClaimIsSentThreeTimesAtMostAfterTheLocksWait) {
    const auto claim = backend->ClaimDailyReward(DailyClaim());
    // Three calls have two waits between them. Each call must carry the same request id, so that
    // the repeats remain one claim.
    for (int call = 1; call <= 3; ++call) {
        test::StepFrames(2);
        ASSERT_EQ(Pending(), 1u) << "call " << call;
        EXPECT_EQ(Parameter()["requestId"].AsString(), "daily-1");
        Answer(Busy("player_resource_lock_unavailable"));
        // The third refusal is final, so there is no further wait to step through.
        if (call == 3) break;
        // 2.9 seconds must bring nothing and 0.2 more must bring the repeat, which places the wait
        // at about three seconds.
        StepSeconds(2.9);
        EXPECT_EQ(Pending(), 0u);
        StepSeconds(0.2);
    }
    const DailyRewardClaimResult result = Await(claim);
    EXPECT_EQ(std::tuple(result.success, result.errorCode), std::tuple(false, "player_resource_lock_unavailable"));
    // Ten seconds is longer than three of these waits, so a fourth call would have appeared.
    StepSeconds(10);
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(Rewards, ARefusalThatIsNotBusyIsAnsweredAfterOneCall) {
    const auto claim = backend->ClaimDailyReward(DailyClaim());
    test::StepFrames(2);
    Answer(Busy("already_claimed"));
    EXPECT_EQ(Await(claim).errorCode, "already_claimed");
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(Rewards, AnAccountSwitchDuringTheRetryWaitStopsTheClaim) {
    const auto claim = backend->ClaimDailyReward(DailyClaim("30"));
    test::StepFrames(2);
    Answer(Busy("player_resource_processing"));
    // The account changes while the claim is waiting and no call is pending. Once the wait is over
    // the claim must notice this and end without sending again.
    StepSeconds(0.5);
    SwitchAccount();
    StepSeconds(2);
    const DailyRewardClaimResult result = Await(claim);
    EXPECT_EQ(std::tuple(result.errorCode, result.requestId, result.track, Pending()),
              std::tuple("account_changed", "daily-1", "30", size_t{0}));
}

TEST_F(Rewards, ANewPlayerOnTheServiceRootStopsTheDailyState) {
    const auto state = backend->GetDailyRewardState();
    test::StepFrames(2);
    // Another player is signed in while the call is still pending, not during a wait. The busy
    // refusal that follows would normally lead to a repeat, but it now ends the read.
    auto other = test::MakeProfile();
    other->playerId = "P9";
    test::SignIn(backend, other);
    Answer(Busy("player_resource_processing"));
    EXPECT_EQ(Await(state).errorMessage, "Daily reward refresh stopped because the player account changed");
}

TEST_F(Rewards, ALostAnswerEndsInTheOperationsOwnFailure) {
    // Both calls are pending together, so Lose is called once for each, and one stretch of time
    // lets both run out.
    const auto pass = backend->ClaimBattlePassReward({.requestId = "bp", .seasonId = "s1", .tierNumber = 3});
    const auto mission = backend->ClaimMissionReward({.requestId = "m-1", .missionId = "kill_10"});
    test::StepFrames(2);
    Lose();
    Lose();
    StepSeconds(15.5);
    const BattlePassClaimResult passed = Await(pass);
    // The same loss ends differently: the Battle Pass claim gives retryable with a text of its
    // own, and the mission claim gives timeout. Both keep the key of their request, here tier 3.
    EXPECT_EQ(std::tuple(passed.errorCode, passed.errorMessage, passed.tierNumber),
              std::tuple("retryable", "Battle Pass claim interrupted", 3));
    const MissionClaimResult missed = Await(mission);
    EXPECT_EQ(std::tuple(missed.errorCode, missed.missionId), std::tuple("timeout", "kill_10"));
}

}  // namespace
}  // namespace qv
