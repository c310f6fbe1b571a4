// The community rules before anything a player writes is published: asked once a version, recorded by the service.
#include "guild/ui/ugc_terms_gate.h"

#include "platform/prefs.h"
#include "support/fake_service_client.h"
#include "support/signed_in_game_test.h"
#include "support/test_log.h"

namespace qv::test {
namespace {

// Signs in online with a fake service, so a test decides when and how the recording of an
// acceptance is answered. Steps handed to the gate write their name into ran, which shows what was
// let through and in which order.
class UgcTermsGateTest : public SignedInGameTest {
protected:
    UgcTermsGateTest() {
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        GoOnline();
        game.Load("MainMenu");
        game.Wait(2);
    }
    // The step takes its own copy of the name, because it may run long after Ask has returned,
    // once the rules are accepted.
    void Ask(std::string name) {
        UgcTermsGate::EnsureAccepted([this, name] { ran.push_back(name); });
        game.Wait(0.3);
    }
    // The version is part of the key, so an acceptance of one version does not count for another.
    static std::string Key() { return std::string(UgcTermsGate::PreferencePrefix) + UgcTermsGate::CurrentVersion; }
    std::shared_ptr<FakeServiceClient> service = FakeServiceClient::InstallFor("player-1");
    std::vector<std::string> ran;
};

TEST_F(UgcTermsGateTest, AcceptingRecordsTheVersionOnTheServiceAndRunsOnlyTheLatestWaitingStep) {
    Ask("chat send");
    ASSERT_TRUE(Sees("COMMUNITY RULES"));
    // The second request arrives while the rules are still open and takes the place of the first.
    // After the acceptance ran holds "announcement" alone, and "chat send" is dropped.
    Ask("announcement");
    game.Tap("ACCEPT");
    game.Wait(0.3);
    const Json request = service->AnswerFunction(Json::Object({{"ok", true}}));
    game.Wait(0.3);
    EXPECT_EQ(request["FunctionName"].AsString(), "AcceptUgcTerms");
    EXPECT_EQ(request["FunctionParameter"]["version"].AsString(), "2026-07-14");
    EXPECT_TRUE(request["GeneratePlayStreamEvent"].AsBool());
    EXPECT_EQ(Prefs::GetInt("ugc_terms_accepted_2026-07-14", 0), 1);
    EXPECT_EQ(ran, std::vector<std::string>{"announcement"});

    Ask("next post");  // accepted: at once, and nothing is shown
    EXPECT_EQ(ran.back(), "next post");
    EXPECT_FALSE(Sees("COMMUNITY RULES"));
}

TEST_F(UgcTermsGateTest, AFailedRecordingOrADeclineRunsNothingAndLeavesTheRulesUnaccepted) {
    // Four answers that arrive but do not confirm the acceptance: a plain no, an error that
    // outweighs the ok beside it, a result that is not an object, and an empty answer.
    const std::vector<Json> answers = {
        Json::Object({{"FunctionResult", Json::Object({{"ok", false}})}}),
        Json::Object({{"Error", Json::Object({{"Error", "CloudScriptException"}, {"Message", "boom"}})},
                      {"FunctionResult", Json::Object({{"ok", true}})}}),
        Json::Object({{"FunctionResult", "yes"}}),
        Json::Object({}),
    };
    for (const Json& answer : answers) {
        Ask("post");
        game.Tap("ACCEPT");
        game.Wait(0.3);
        service->Answer(ServiceOperation::ExecuteCloudScript, answer);
        game.Wait(0.3);
        EXPECT_TRUE(Sees("Could not save your acceptance. Check your connection and try again.")) << answer.Dump();
        EXPECT_FALSE(UgcTermsGate::IsAccepted());
        game.Wait(3);
    }
    Ask("post");
    game.Tap("ACCEPT");
    game.Wait(0.3);
    // Here the call itself fails, unlike the answers above, which came back with a body that did
    // not confirm.
    service->Refuse(ServiceOperation::ExecuteCloudScript, {.error = ServiceErrorCode::ServiceUnavailable});
    game.Wait(0.3);
    EXPECT_TRUE(WasLogged("[UGC] Terms acceptance failed: "));
    EXPECT_FALSE(UgcTermsGate::IsAccepted());
    game.Wait(3);

    Ask("post");
    game.Tap("NOT NOW");
    game.Wait(0.3);
    EXPECT_FALSE(Sees("COMMUNITY RULES"));
    // Covers the whole test: none of the six requests, four with bad answers, one refused and one
    // declined, may have run its step.
    EXPECT_TRUE(ran.empty());

    Prefs::SetInt(Key(), 2);  // only exactly 1 counts
    EXPECT_FALSE(UgcTermsGate::IsAccepted());
}

}  // namespace
}  // namespace qv::test
