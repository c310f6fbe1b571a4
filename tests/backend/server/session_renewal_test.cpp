/*
 * Plays out what the client does when the service says the session ticket has expired: it signs
 * the same guest in again, sends the refused request once more, and hands the refusal to the
 * caller if that does not help. In the tests on the fake service, requests wait until the test
 * answers or refuses them, so the order of those calls is the order of events. The last fixture
 * starts a service process instead and moves its clock through a file. Both begin with a guest
 * sign-in, which gives the client the ticket that later expires.
 */
#include <filesystem>
#include <fstream>

#include "backend/server/server_client.h"
#include "platform/http_service_client.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

using test::Await;
using Op = ServiceOperation;
using SessionRenewal = test::ServerClientTest;

// Code and status count together: OnlyAnExpiredTicketIsRenewed shows that this code with status 0,
// or status 401 with another code, starts no sign-in.
const ServiceError kExpired{.error = ServiceErrorCode::InvalidSessionTicket,
                            .httpCode = 401,
                            .errorMessage = "The session ticket is not valid"};

// Counts and a list rather than flags, so that a callback run twice for one call would show.
struct Outcome {
    int answers = 0;
    std::vector<ServiceError> errors;
};

// The callbacks share ownership of the outcome, so it lives as long as the waiting request does.
// The request id goes into the body, which lets a test recognise a resent request.
std::shared_ptr<Outcome> CallLadderEntry(const std::string& requestId) {
    auto outcome = std::make_shared<Outcome>();
    ServiceClient::Get().Call(
        Op::ExecuteCloudScript,
        Json::Object(
            {{"FunctionName", "GetMyLadderEntry"}, {"FunctionParameter", Json::Object({{"requestId", requestId}})}}),
        [outcome](const Json&) { ++outcome->answers; },
        [outcome](const ServiceError& error) { outcome->errors.push_back(error); });
    return outcome;
}

TEST_F(SessionRenewal, AnExpiredSessionSignsTheSamePlayerInAgainAndSendsTheSameRequestOnce) {
    ASSERT_TRUE(SignInAs("P1").success);
    const std::string guestId = Prefs::GetString(PlayFabBackend::CUSTOM_ID_KEY);
    const auto outcome = CallLadderEntry("req-7");
    // Refuse gives back the body it refused, kept here to compare with the one sent after the
    // renewal.
    const Json first = service->Refuse(Op::ExecuteCloudScript, kExpired);

    // The new ticket differs from the "ticket-P1" of the first sign-in, so the check of
    // sessionTicket proves that the client took it over.
    const Json login =
        service->Answer(Op::LoginWithCustomID, Json::Object({{"PlayFabId", "P1"}, {"SessionTicket", "fresh"}}));
    EXPECT_EQ(login["CustomId"].AsString(), guestId);
    EXPECT_FALSE(login["CreateAccount"].AsBool()) << "signing in again never makes an account";
    EXPECT_EQ(service->sessionTicket, "fresh");
    // The caller has heard nothing yet: the refusal is held back while the request can still
    // succeed.
    EXPECT_TRUE(outcome->errors.empty());

    ASSERT_EQ(service->Waiting(Op::ExecuteCloudScript), 1);
    EXPECT_EQ(service->Take(Op::ExecuteCloudScript).body.Dump(), first.Dump()) << "the same request id goes again";
    EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 0);
}

TEST_F(SessionRenewal, ASecondRefusalIsTheAnswerAndNothingLoops) {
    ASSERT_TRUE(SignInAs("P1").success);
    const auto outcome = CallLadderEntry("req-8");
    service->Refuse(Op::ExecuteCloudScript, kExpired);
    service->Answer(Op::LoginWithCustomID, LoginAnswer("P1"));
    // This refuses the resent request. If it started another sign-in, a service that kept refusing
    // would keep the client going round without end.
    service->Refuse(Op::ExecuteCloudScript, kExpired);

    ASSERT_EQ(outcome->errors.size(), 1u);
    EXPECT_EQ(outcome->errors[0].error, ServiceErrorCode::InvalidSessionTicket);
    EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 0);
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 0);
}

TEST_F(SessionRenewal, CallsThatMeetTheExpiredSessionTogetherShareOneSignIn) {
    ASSERT_TRUE(SignInAs("P1").success);
    const auto first = CallLadderEntry("a");
    const auto second = CallLadderEntry("b");
    service->Refuse(Op::ExecuteCloudScript, kExpired);
    // The second refusal comes while the sign-in that the first one started is still unanswered,
    // so it must join that one.
    service->Refuse(Op::ExecuteCloudScript, kExpired);
    EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 1);
    service->Answer(Op::LoginWithCustomID, LoginAnswer("P1"));
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 2);
    service->AnswerFunction(Json::Object());
    service->AnswerFunction(Json::Object());
    EXPECT_EQ(first->answers + second->answers, 2);
}

TEST_F(SessionRenewal, WhenSigningInAgainFailsTheCallerGetsTheRefusalAndKeepsItsAccount) {
    struct Case {
        const char* name;
        std::function<void(test::FakeServiceClient&)> answerLogin;
    };
    // Three ways for the renewal to fail. The last two are successful answers that must still be
    // turned down: one names P2 while P1 is playing, the other names P1 but carries no ticket.
    const Case cases[] = {
        {"refused",
         [](auto& fake) {
             fake.Refuse(Op::LoginWithCustomID, {.error = ServiceErrorCode::AccountNotFound, .httpCode = 400});
         }},
        {"another player", [](auto& fake) { fake.Answer(Op::LoginWithCustomID, LoginAnswer("P2")); }},
        {"no ticket", [](auto& fake) { fake.Answer(Op::LoginWithCustomID, Json::Object({{"PlayFabId", "P1"}})); }},
    };
    ASSERT_TRUE(SignInAs("P1").success);
    // One sign-in serves all the cases, since a failed renewal leaves "ticket-P1" and P1 in place
    // for the next.
    for (const Case& each : cases) {
        const auto outcome = CallLadderEntry("c");
        service->Refuse(Op::ExecuteCloudScript, kExpired);
        each.answerLogin(*service);
        ASSERT_EQ(outcome->errors.size(), 1u) << each.name;
        // The caller sees the 401 of its own call, not the 400 with which the sign-in was refused.
        EXPECT_EQ(outcome->errors[0].httpCode, 401) << each.name;
        EXPECT_EQ(service->sessionTicket, "ticket-P1") << each.name;
        EXPECT_EQ(backend->PlayerId(), "P1") << each.name;
        EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 0) << each.name;
    }
}

TEST_F(SessionRenewal, OnlyAnExpiredTicketIsRenewed) {
    ASSERT_TRUE(SignInAs("P1").success);
    // Near misses: the right status with another code, the right code without the status, and a
    // service that is down. Signing in again would cure none of them.
    const ServiceError others[] = {
        {.error = ServiceErrorCode::NotAuthenticated, .httpCode = 401},
        {.error = ServiceErrorCode::InvalidSessionTicket, .httpCode = 0},
        {.error = ServiceErrorCode::ServiceUnavailable, .httpCode = 503},
    };
    for (const ServiceError& error : others) {
        const auto outcome = CallLadderEntry("d");
        service->Refuse(Op::ExecuteCloudScript, error);
        EXPECT_EQ(outcome->errors.size(), 1u) << ToString(error.error);
        EXPECT_EQ(service->Waiting(Op::LoginWithCustomID), 0) << ToString(error.error);
    }
}

// The real service, whose clock a file sets, so that the day of a session can pass.
class SessionRenewalOnline : public testing::Test {
protected:
    void SetUp() override {
        ShowTheServiceTheTime(test::StartTime());
        ASSERT_TRUE(service.IsRunning());
        ServiceClient::Install(std::make_shared<HttpServiceClient>(service.Url()));
    }
    // TearDown runs before the members are destroyed, so the client that points at this service is
    // replaced while the service still exists.
    void TearDown() override { test::FakeServiceClient::InstallFor(""); }

    // The time is written beside the file and renamed over it, so a reader finds the old time or
    // the new one, never half a line. The temporary stream closes at the end of its statement,
    // before the rename.
    void ShowTheServiceTheTime(DateTime now) const {
        std::ofstream(clockFile + ".next", std::ios::trunc) << now.ToIso() << '\n';
        std::filesystem::rename(clockFile + ".next", clockFile);
    }
    template <class T>
    T Answered(const Task<T>& task) {
        // Exchanges finish outside the frame loop, so each round waits for them and then steps a
        // frame. The limit of 600 rounds ends the loop if an answer never comes.
        for (int frame = 0; frame < 600 && !task.IsCompleted(); ++frame) {
            HttpServiceClient::WaitForExchanges(2'000);
            test::StepFrames(1);
        }
        return task.Result();
    }
    Task<bool> ReadUserData() {
        const CompletionSource<bool> done;
        ServiceClient::Get().Call(
            Op::GetUserData, Json::Object({{"Keys", Json::Array({})}}),
            [done](const Json&) { done.TrySetResult(true); },
            [done](const ServiceError&) { done.TrySetResult(false); });
        return done.GetTask();
    }

    // Members are made in this order and destroyed in reverse, so both folders exist before the
    // service is given their paths and outlast it.
    test::TempFolder data;
    test::TempFolder clock;
    std::string clockFile = clock.Path() + "/now";
    // The clock is shown before the service starts, whose first pass of retention runs at once and would otherwise
    // prune by today's date.
    bool clockShown = (ShowTheServiceTheTime(test::StartTime()), true);
    test::ServiceProcess service{{data.Path(), "", {"--clock-file", clockFile, "--account-rate", "0"}}};
    std::shared_ptr<PlayFabBackend> backend = std::make_shared<PlayFabBackend>();
};

TEST_F(SessionRenewalOnline, AGameLeftRunningForADayKeepsItsAccountAndItsCalls) {
    const AuthResult login = Answered(backend->LoginAsGuest());
    ASSERT_TRUE(login.success) << login.errorMessage;
    EXPECT_TRUE(Answered(ReadUserData()));

    ShowTheServiceTheTime(test::StartTime() + TimeSpan::FromHours(25));
    EXPECT_TRUE(Answered(ReadUserData())) << "the expired session is renewed and the call goes through";
    EXPECT_EQ(ServiceClient::Get().SignedInPlayerId(), login.playerId);
    EXPECT_EQ(backend->PlayerId(), login.playerId);

    // Counted from the start, so 25 hours after the last jump: the renewed ticket has outlived its
    // day as well.
    ShowTheServiceTheTime(test::StartTime() + TimeSpan::FromHours(50));
    EXPECT_TRUE(Answered(ReadUserData())) << "and again the next day";
}

}  // namespace
}  // namespace qv
