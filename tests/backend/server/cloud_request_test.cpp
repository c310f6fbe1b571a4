/*
 * Checks how a typed cloud function call turns the service's answer, refusal or silence into a
 * Probe record. Call starts the request with a plain and, if wanted, a detailed failure factory,
 * and the tests then serve it and compare the record. Whatever goes wrong, the caller gets a
 * record with an error code. An account change overrides even a successful answer.
 */
#include "backend/server/server_client.h"
#include "base/record.h"

namespace qv {
namespace {

using test::Await;
using Op = ServiceOperation;

struct Probe {
    bool success = false;
    std::string errorCode;
    std::string errorMessage;
    int value = 0;
    // Names the fields by which the record is read from the function's JSON; a field left out here
    // would keep its default.
    QV_RECORD(success, errorCode, errorMessage, value)
};

class CloudRequest : public test::ServerClientTest {
protected:
    // A call made while no player is signed in ends as account_changed, so each test begins with a
    // session.
    CloudRequest() { SignInAs("P1"); }

    Task<Probe> Call(bool detailed = true, bool normalize = false) {
        // Left empty when detailed is false, and a failure then falls back to the factory that
        // gives "plain".
        std::function<Probe(std::string, std::string)> detailedFailure;
        if (detailed) {
            detailedFailure = [](std::string code, std::string message) {
                return Probe{.errorCode = std::move(code), .errorMessage = std::move(message)};
            };
        }
        // "Probe claim" is the label that opens the messages and log lines checked below, such as
        // "Probe claim timed out".
        return backend->ExecuteTypedCloudRequest<Probe>(
            "ClaimProbe", Json::Object({{"requestId", "R1"}}), "R1", [] { return Probe{.errorCode = "plain"}; }, 5000,
            "Probe claim", true, detailedFailure, false, normalize);
    }
};

TEST_F(CloudRequest, AnswersTheFunctionsRecord) {
    const Task<Probe> call = Call();
    const Json body = service->AnswerFunction(Json::Object({{"success", true}, {"value", 7}}));
    EXPECT_EQ(body["FunctionName"], "ClaimProbe");
    EXPECT_EQ(body["FunctionParameter"]["requestId"], "R1");
    EXPECT_EQ(body["GeneratePlayStreamEvent"], true);
    const Probe probe = Await(call);
    EXPECT_TRUE(probe.success);
    EXPECT_EQ(probe.value, 7);
}

TEST_F(CloudRequest, EveryFailureIsARecordWithItsCode) {
    struct Case {
        Json response;
        std::string code;
        std::string message;
    };
    // The detailed factory is present throughout, yet a result that is null or an array still
    // gives "plain". With no result at all, code and message are taken from the Error object where
    // it has them: a Message alone keeps the code empty_response, and an Error alone keeps the
    // text "Empty response".
    const Case cases[] = {
        {Json::Object({{"FunctionResult", nullptr}}), "plain", ""},
        {Json::Object({{"Error", Json::Object({{"Message", "boom"}})}}), "empty_response", "boom"},
        {Json::Object({{"Error", Json::Object({{"Error", "not_enough_energy"}})}}), "not_enough_energy",
         "Empty response"},
        {Json::Object(), "empty_response", "Empty response"},
        {Json::Object({{"FunctionResult", Json::Array()}}), "plain", ""},
    };
    for (const Case& each : cases) {
        const Task<Probe> call = Call();
        service->Answer(Op::ExecuteCloudScript, each.response);
        const Probe probe = Await(call);
        EXPECT_EQ(probe.errorCode, each.code) << each.response.Dump();
        EXPECT_EQ(probe.errorMessage, each.message) << each.response.Dump();
    }
    const Task<Probe> refused = Call();
    service->Refuse(Op::ExecuteCloudScript, {.error = ServiceErrorCode::ServiceUnavailable, .errorMessage = "Busy"});
    EXPECT_EQ(Await(refused).errorCode, "ServiceUnavailable");

    const Task<Probe> plain = Call(false);
    service->Refuse(Op::ExecuteCloudScript, {.error = ServiceErrorCode::ServiceUnavailable});
    EXPECT_EQ(Await(plain).errorCode, "plain");
}

TEST_F(CloudRequest, ANormalisedResultMayBeTextHoldingAnObject) {
    const Task<Probe> text = Call(true, true);
    // The function's result is a string here; normalising parses it and reads the record from the
    // object inside.
    service->AnswerFunction(R"({"success":true,"value":3})");
    EXPECT_EQ(Await(text).value, 3);

    const Task<Probe> array = Call(true, true);
    // This text is valid JSON but no object, so it counts as a failed parse.
    service->AnswerFunction("[1]");
    EXPECT_EQ(Await(array).errorCode, "plain");
    EXPECT_TRUE(test::WasLogged("[PlayFab] Probe claim parse failed"));
}

TEST_F(CloudRequest, ALateAnswerAfterTheLimitChangesNothing) {
    const Task<Probe> call = Call();
    test::FakeServiceClient::Request request = service->Take(Op::ExecuteCloudScript);
    const Probe probe = Await(call);
    EXPECT_EQ(probe.errorCode, "timeout");
    EXPECT_EQ(probe.errorMessage, "Probe claim timed out");
    // The call has already ended as a timeout; a late success must not rewrite a result that the
    // caller has acted on.
    request.succeed(Json::Object({{"FunctionResult", Json::Object({{"success", true}})}}));
    EXPECT_FALSE(call.Result().success);
}

TEST_F(CloudRequest, AnAccountChangeWinsOverAnyAnswer) {
    const Task<Probe> answered = Call();
    service->AnswerFunction(Json::Object({{"success", true}}));
    // The answer has been delivered but the call has not been awaited, so the change still comes
    // in time to replace its success.
    backend->InvalidateAccountContextForRestart();
    EXPECT_EQ(Await(answered).errorCode, "account_changed");

    SignInAs("P2");
    const Task<Probe> waiting = Call();
    SignInAs("P3");
    EXPECT_EQ(Await(waiting).errorCode, "account_changed");
    EXPECT_EQ(Await(waiting).errorMessage, "Probe claim was interrupted because the player account changed");

    backend->InvalidateAccountContextForRestart();
    EXPECT_EQ(Await(Call()).errorCode, "account_changed");
    // The one left is P2's request, which was never served. The call after the invalidation ended
    // without sending anything.
    EXPECT_EQ(service->Waiting(Op::ExecuteCloudScript), 1) << "only the call made while signed in was sent";
}

}  // namespace
}  // namespace qv
