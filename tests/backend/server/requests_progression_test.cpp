/*
 * Runs hero progressions and trusted upgrades against a backend whose calls stay pending until the
 * test answers, fails or loses them. A test starts a request, steps a few frames so that the call
 * goes out, supplies an outcome and awaits the typed result. Time is stepped by hand, so a delay
 * is checked just before and just after its end. Pending counts show whether a repeat was sent,
 * and most results are also checked for fields taken over from the request.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "backend/server/requests_fixture.h"
#include "core/records/upgrade_records.h"

namespace qv {
namespace {

using test::Await;
using test::StepFrames;
using test::StepSeconds;

HeroProgressionRequest LevelUp() {
    return {.requestId = "hp-1", .action = "level_up", .heroId = "Vaelith", .requestedLevels = 2, .targetLevel = 7};
}

// With schema 4 a refused skill upgrade can fall back to the older form. Tests that pass 3 start
// at that older form and so see one kind of repeat at a time.
TrustedUpgradeRequest SkillUpgrade(int schemaVersion = 4) {
    return {.schemaVersion = schemaVersion,
            .requestId = "tu-1",
            .action = "skill_upgrade",
            .heroId = "Vaelith",
            .skillIndex = 1,
            .requestedLevels = 3,
            .targetLevel = 5,
            .compactResponse = true};
}

// A retryAfterMs of 0 gives no hint, so the length of a wait then depends on the error code alone.
Json Refusal(const char* code, int retryAfterMs = 0) {
    return Json::Object({{"success", false}, {"errorCode", code}, {"retryAfterMs", retryAfterMs}});
}

class Progression : public test::RequestsTest {};

TEST_F(Progression, AHeroProgressionIsSentWholeAndItsAnswerReadByName) {
    const auto progression = backend->RequestHeroProgression(LevelUp());
    StepFrames(2);
    ASSERT_EQ(Pending(), 1u);
    EXPECT_EQ(std::tuple(FunctionName(), Parameter(), Body()["GeneratePlayStreamEvent"].AsBool()),
              std::tuple("RequestHeroProgression", ToJson(LevelUp()), true));
    Answer(Json::Object({{"success", true}, {"requestId", "hp-1"}, {"newLevel", 7}, {"goldSpent", 900}}));
    const HeroProgressionResult result = Await(progression);
    EXPECT_EQ(std::tuple(result.success, result.newLevel, result.goldSpent), std::tuple(true, 7, 900));
}

TEST_F(Progression, BusyRefusalsAreSentAgainAfterTheirDelays) {
    struct Case {
        const char* code;
        double waitSeconds;
    };
    // Each code is refused three times: the first call, a repeat after the delay, and a last
    // repeat whose refusal becomes the result.
    for (const Case c : {Case{"player_resource_lock_unavailable", 3.0}, Case{"player_resource_processing", 1.2}}) {
        const auto progression = backend->RequestHeroProgression(LevelUp());
        StepFrames(2);
        Answer(Refusal(c.code));
        // The two steps close in on the moment of the repeat. For a wait of 3.0 seconds, nothing
        // may be pending at 2.9 and one call must be pending at 3.1.
        StepSeconds(c.waitSeconds - 0.1);
        EXPECT_EQ(Pending(), 0u) << c.code;
        StepSeconds(0.2);
        ASSERT_EQ(Pending(), 1u) << c.code;
        Answer(Refusal(c.code));
        StepSeconds(c.waitSeconds + 0.1);
        Answer(Refusal(c.code));
        EXPECT_EQ(Await(progression).errorCode, c.code);
        EXPECT_EQ(Pending(), 0u);
    }
}

TEST_F(Progression, AHintAboveTenSecondsOrAnotherRefusalIsAnsweredAtOnce) {
    // 10001 ms is one past the ten-second limit, so even a code that is otherwise repeated is
    // answered at once. The second refusal has no busy code and is final whatever its hint.
    for (const Json& refusal : {Refusal("player_resource_processing", 10001), Refusal("not_enough_gold")}) {
        const auto progression = backend->RequestHeroProgression(LevelUp());
        StepFrames(2);
        Answer(refusal);
        EXPECT_EQ(Await(progression).errorCode, refusal["errorCode"].AsString());
        // Twelve seconds is longer than the hinted 10.001, so a repeat that had been scheduled
        // after all would be pending by now.
        StepSeconds(12);
        EXPECT_EQ(Pending(), 0u);
    }
}

TEST_F(Progression, AnAccountSwitchDuringTheBusyDelaySendsNothingMore) {
    const auto progression = backend->RequestHeroProgression(LevelUp());
    StepFrames(2);
    Answer(Refusal("player_resource_lock_unavailable"));
    // One second lies inside the three-second wait for this code, so the account changes while no
    // call is under way. The five seconds that follow run past the end of the wait.
    StepSeconds(1);
    SwitchAccount();
    StepSeconds(5);
    const HeroProgressionResult result = Await(progression);
    // The refusal carried neither a request id nor a hero, so both values in the result must come
    // from the request itself.
    EXPECT_EQ(std::tuple(result.errorCode, result.errorMessage, result.requestId, result.heroId, Pending()),
              std::tuple("account_changed", "Hero progression stopped because the player account changed", "hp-1",
                         "Vaelith", size_t{0}));
}

TEST_F(Progression, AnAnswerThatNeverComesTimesOutAfterFifteenSeconds) {
    const auto progression = backend->RequestHeroProgression(LevelUp());
    StepFrames(2);
    Lose();
    // 14.8 and then 0.4 more seconds lie on either side of the fifteen-second limit, the second
    // step ending at about 15.2.
    StepSeconds(14.8);
    EXPECT_FALSE(progression.IsCompleted());
    StepSeconds(0.4);
    const HeroProgressionResult result = Await(progression);
    EXPECT_EQ(std::tuple(result.errorCode, result.errorMessage, result.action),
              std::tuple("timeout", "Hero progression timed out", "level_up"));
}

TEST_F(Progression, FailedCallsBecomeFailuresOfTheRequest) {
    // The outcome is passed as a function because it can be supplied only once the call is
    // pending, after the request is made and the frames are stepped.
    const auto failed = [&](const std::function<void()>& answer) {
        const auto progression = backend->RequestHeroProgression(LevelUp());
        StepFrames(2);
        answer();
        const HeroProgressionResult result = Await(progression);
        return std::tuple(result.success, result.errorCode, result.errorMessage, result.requestId);
    };
    EXPECT_EQ(failed([&] { AnswerScriptError("JavascriptException", "boom"); }),
              std::tuple(false, "JavascriptException", "boom", "hp-1"));
    // A response that holds no result at all gets its own code and text.
    EXPECT_EQ(failed([&] { Respond(Json::Object()); }),
              std::tuple(false, "empty_response", "Empty hero progression response", "hp-1"));
    // The name of the service error code becomes the result's error code, and the service's
    // message is kept.
    EXPECT_EQ(failed([&] { FailService(ServiceErrorCode::ServiceUnavailable, "down"); }),
              std::tuple(false, "ServiceUnavailable", "down", "hp-1"));
}

TEST_F(Progression, ATrustedUpgradeCutShortByAScriptLimitResumesOnce) {
    const auto upgrade = backend->RequestTrustedUpgrade(SkillUpgrade(3));
    StepFrames(2);
    ASSERT_EQ(Pending(), 1u);
    EXPECT_EQ(std::tuple(FunctionName(), Body()["GeneratePlayStreamEvent"].AsBool()),
              std::tuple("RequestTrustedUpgrade", false));
    AnswerScriptError("CloudScriptExecutionTimeLimitExceeded", "too long");
    // The resume must come between 14.9 and 20.1 seconds after the limit was hit, which is far
    // later than the repeats of a busy refusal.
    StepSeconds(14.9);
    EXPECT_EQ(Pending(), 0u);
    StepSeconds(5.2);
    ASSERT_EQ(Pending(), 1u);
    // The resumed call keeps the first request's id, so it continues the same upgrade and does not
    // start another.
    EXPECT_EQ(Parameter()["requestId"].AsString(), "tu-1");
    AnswerScriptError("CloudScriptExecutionTimeLimitExceeded", "too long");
    const TrustedUpgradeResult result = Await(upgrade);
    // After the second limit the code still names the script error, but the text "too long" is
    // replaced by one that tells the player how to resume.
    EXPECT_EQ(std::tuple(result.errorCode, result.errorMessage, result.skillIndex),
              std::tuple("CloudScriptExecutionTimeLimitExceeded",
                         "The upgrade is still being confirmed. Tap again to resume safely.", 1));
    // Thirty seconds is more than the wait before the first resume, so a second one would show
    // here.
    StepSeconds(30);
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(Progression, ANewerSchemaRefusedFallsBackToTheOlderOneExceptForTalents) {
    const auto upgrade = backend->RequestTrustedUpgrade(SkillUpgrade());
    StepFrames(2);
    EXPECT_EQ(Parameter()["schemaVersion"].AsInt(), 4);
    Answer(Refusal("invalid_request"));
    StepFrames(3);
    ASSERT_EQ(Pending(), 1u);
    const Json fallback = Parameter();
    // The fallback asks for a single level: requestedLevels goes from 3 to 1, targetLevel from 5
    // to -1 and compactResponse from true to false. The skill index stays 1, so the same skill is
    // upgraded.
    EXPECT_EQ(std::tuple(fallback["schemaVersion"].AsInt(), fallback["requestedLevels"].AsInt(),
                         fallback["targetLevel"].AsInt(), fallback["compactResponse"].AsBool(),
                         fallback["skillIndex"].AsInt()),
              std::tuple(3, 1, -1, false, 1));
    Answer(Json::Object({{"success", true}, {"newLevel", 5}}));
    EXPECT_TRUE(Await(upgrade).success);

    TrustedUpgradeRequest talent = SkillUpgrade();
    talent.action = "talent_upgrade";
    // Neither request may fall back: the talent upgrade because of its action, though it uses
    // schema 4, and the skill upgrade because it is already at schema 3.
    for (const TrustedUpgradeRequest& request : {talent, SkillUpgrade(3)}) {
        const auto refused = backend->RequestTrustedUpgrade(request);
        StepFrames(2);
        Answer(Refusal("invalid_request"));
        EXPECT_EQ(Await(refused).errorCode, "invalid_request");
        // Three frames were enough for the fallback to be sent above, so a wrong one would be
        // pending here.
        StepFrames(3);
        EXPECT_EQ(Pending(), 0u);
    }
}

TEST_F(Progression, AnUnansweredTrustedUpgradeIsStillBeingConfirmed) {
    const auto upgrade = backend->RequestTrustedUpgrade(SkillUpgrade(3));
    StepFrames(2);
    Lose();
    // This is about twice the fifteen seconds after which a hero progression times out. The result
    // asks the player to tap again, since a missing answer does not tell whether the upgrade was
    // made.
    StepSeconds(30.5);
    EXPECT_EQ(Await(upgrade).errorMessage, "The upgrade is still being confirmed. Tap again to resume safely.");
    EXPECT_EQ(Await(backend->RequestTrustedUpgrade({.action = "gear_equip"})).errorCode, "invalid_request");
}

}  // namespace
}  // namespace qv
