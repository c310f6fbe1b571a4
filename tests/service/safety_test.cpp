/*
 * Runs the built service as a process and checks over HTTP which requests it refuses and with what
 * status and error name. The fixture starts one service with a scratch folder for each test, so
 * accounts and used-up rates do not carry over from one test to the next. A test signs in a guest,
 * sends calls with that ticket, and often ends with a call that must still succeed. The rate tests
 * derive fixtures that only add a command-line limit. The loopback test instead runs a second
 * service to its end and reads its exit status and output.
 */
#include "running_service.h"

namespace qv::test {
namespace {

using SafetyTest = ServiceTest;

// Nested(3) gives "[[[]]]": the brackets balance, so a body built with it is not refused as
// cut-off JSON.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(SafetyTest, BadInputGetsAClearCodeAndChangesNothing) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    const struct {
        const char* path;
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {"/v1/user-data/update", "{\"Data\":{\"displayName\":\"" + std::string(70'000, 'a') + "\"}}", 413,
         "InvalidParams"},
        {"/v1/user-data/update", "{\"Data\":" + Nested(40) + "}", 400, "InvalidParams"},
        {"/v1/user-data/update", "{\"Data\":", 400, "InvalidParams"},
        {"/v1/user-data/update", "[1]", 400, "InvalidParams"},
        {"/v1/user-data/update", R"({"Data":{"tutorialStep":3}})", 400, "InvalidParams"},
        {"/v1/user-data/update", R"({"Data":{"gold":"999999"}})", 400, "InvalidParams"},
        {"/v1/user-data/update", R"({"Data":{"tutorialComplete":"yes"}})", 400, "InvalidParams"},
        {"/v1/user-data/get", R"({"PlayFabId":"0123456789ABCDEF"})", 400, "InvalidParams"},
        {"/v1/account/display-name", R"({"DisplayName":["Aster"]})", 400, "InvalidParams"},
        {"/v1/functions/ReportClientVersion", R"({"FunctionName":"ClaimDailyReward"})", 400, "InvalidParams"},
        {"/v1/nothing-here", "{}", 404, "NotFound"},
    };
    // Every case carries a valid ticket, so no refusal here comes from the sign-in.
    for (const auto& test : cases) {
        const ServiceReply reply = http.PostText(test.path, test.body, guest.ticket);
        EXPECT_EQ(reply.status, test.status) << test.path << " " << test.body.substr(0, 80);
        EXPECT_EQ(reply.Error(), test.error) << test.path << " " << test.body.substr(0, 80);
        EXPECT_EQ(reply.body["errorCode"].AsInt(), 1000) << test.path;
    }
    // Five of the refused bodies were updates of this guest's data; the empty object shows that no
    // part of them was stored.
    const ServiceReply data = http.Post("/v1/user-data/get", Json::Object(), guest.ticket);
    EXPECT_EQ(data.body["Data"].Dump(), "{}");
    // An unknown function reports its error inside the body's "Error" object, so the test reads it
    // there and not through Error().
    const ServiceReply unknown = http.Call("GrantMeEverything", Json::Object(), guest.ticket);
    EXPECT_EQ(unknown.body["Error"]["Error"].AsString(), "CloudScriptNotFound");
}

TEST_F(SafetyTest, OnlyALiveTicketOfTheServiceOpensAnAccount) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    std::string forged = guest.ticket;
    // Swaps one character for a different one whatever it was: 'a' becomes 'b', anything else
    // becomes 'a'. The length stays that of a real ticket.
    forged[10] = forged[10] == 'a' ? 'b' : 'a';
    const struct {
        std::string ticket;
        const char* error;
    } cases[] = {
        {"", "NotAuthenticated"},
        {forged, "InvalidSessionTicket"},
        {guest.ticket.substr(0, 32), "InvalidSessionTicket"},
        {guest.playerId, "InvalidSessionTicket"},
    };
    for (const auto& test : cases) {
        const ServiceReply reply = http.Post("/v1/user-data/get", Json::Object(), test.ticket);
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.Error(), test.error) << test.ticket;
    }
    // The real ticket still works after the refusals, so they did not end its session.
    EXPECT_TRUE(http.Post("/v1/user-data/get", Json::Object(), guest.ticket).Ok());
}

TEST_F(SafetyTest, PlainHttpIsServedOnlyOnLoopback) {
    std::string output;
    // The fixture's service is already using the scratch folder, so this one gets a subfolder of
    // its own.
    const int status =
        ServiceProcess::RunToEnd({"--port", "0", "--data-dir", folder.Path() + "/other", "--bind", "0.0.0.0"}, &output);
    EXPECT_EQ(status, 2) << "a usage error";
    EXPECT_NE(output.find("plain HTTP is served only on loopback"), std::string::npos) << output;
}

// Limits slow enough that a test's calls outrun them on a busy machine too.
class AccountRateTest : public ServiceTest {
protected:
    AccountRateTest() : ServiceTest({"--account-rate", "5"}) {}
};

TEST_F(AccountRateTest, AnAccountThatCallsTooOftenIsToldToWaitWhileOthersGoOn) {
    const auto busy = http.SignInGuest("guest_00112233445566aa");
    const auto calm = http.SignInGuest("guest_00112233445566bb");
    int limited = 0;
    // At 5 a second, 200 calls would have to spread over about 40 seconds to stay within the rate.
    for (int i = 0; i < 200; ++i) {
        const ServiceReply reply = http.Post("/v1/time", Json::Object(), busy.ticket);
        limited += reply.status == 429;
        EXPECT_EQ(reply.retryAfter, reply.status == 429 ? "1" : "") << "a limit by the second has room in one";
    }
    EXPECT_GT(limited, 0);
    // Both guests call from the same address, so this success shows that the limit counts by
    // account.
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), calm.ticket).Ok());
}

class RateLimitTest : public ServiceTest {
protected:
    RateLimitTest() : ServiceTest({"--address-rate", "1"}) {}
};

TEST_F(RateLimitTest, AnAddressThatCallsTooOftenIsToldToWait) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    int limited = 0;
    for (int i = 0; i < 30; ++i) {
        const ServiceReply reply = http.Post("/v1/time", Json::Object(), guest.ticket);
        if (reply.status == 429) {
            EXPECT_EQ(reply.Error(), "rate_limited");
            EXPECT_EQ(reply.body["errorCode"].AsInt(), 1123);
            EXPECT_EQ(reply.retryAfter, "1");
            ++limited;
        }
    }
    // Up to 19 of the 30 calls may still succeed, which leaves room for a slow run.
    EXPECT_GT(limited, 10);
}

}  // namespace
}  // namespace qv::test
