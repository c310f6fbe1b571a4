// The answers that the service keeps for replay are bounded as they arrive from an address. Guest accounts cost
// nothing, and a change that costs nothing either (a ladder claim with nothing to claim) was kept with the player's
// whole snapshot, some 5 KB, for every new request id: a crowd of accounts on one address filled the disk at megabytes
// a second. The address's share spent, its changes wait; its reads and every other address go on.
#include "running_service.h"
#include "service/store/store.h"

namespace qv::test {
namespace {

using KeptAnswersTest = ServiceTest;

TEST_F(KeptAnswersTest, AnAddressIsHeldToItsShareOfKeptAnswers) {
    constexpr int kAccounts = 13;
    constexpr int kCallsEach = 95;  // within each account's own limit
    std::vector<ServiceHttp::SignedIn> crowd;
    for (int i = 0; i < kAccounts; ++i) crowd.push_back(http.SignInGuest("kept-answers-" + std::to_string(i)));

    int kept = 0;
    int held = 0;
    for (int call = 0; call < kCallsEach; ++call) {
        for (int i = 0; i < kAccounts; ++i) {
            const std::string requestId = fmt::format("claim-{}-{}", i, call);
            const ServiceReply reply =
                http.Call("ClaimPendingLadderRewards", Json::Object({{"requestId", requestId}}), crowd[i].ticket);
            if (reply.Ok()) {
                ASSERT_TRUE(reply.body["FunctionResult"]["success"].AsBool()) << reply.text.substr(0, 200);
                ++kept;
            } else {
                ASSERT_EQ(reply.status, 429) << reply.text;
                EXPECT_EQ(reply.Error(), "rate_limited");
                ++held;
            }
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_LE(kept, 1200) << "the address's burst and what it earned meanwhile";

    // Its reads go on, and so do the changes of another address.
    EXPECT_TRUE(http.Call("GetTrustedProfile", Json::Object(), crowd[0].ticket).Ok());
    ServiceHttp elsewhere(service.Port(), "127.0.0.2");
    const ServiceHttp::SignedIn other = elsewhere.SignInGuest("kept-answers-elsewhere");
    EXPECT_TRUE(elsewhere.Call("ClaimPendingLadderRewards", Json::Object({{"requestId", "claim"}}), other.ticket).Ok());
}

// A device's id bound to the account is kept for the account's life, and any account may bind ids that nobody holds:
// an address binds no more of them than it may sign in.
TEST_F(KeptAnswersTest, AnAddressBindsNoMoreDevicesThanItMaySignIn) {
    const ServiceHttp::SignedIn player = http.SignInGuest("kept-devices");
    int bound = 0;
    int held = 0;
    for (int i = 0; i < 100; ++i) {
        const ServiceReply reply = http.Post(
            "/v1/account/link-custom-id", Json::Object({{"CustomId", "device-" + std::to_string(i)}}), player.ticket);
        if (reply.Ok()) {
            ++bound;
        } else {
            ASSERT_EQ(reply.status, 429) << reply.text;
            ++held;
        }
    }
    EXPECT_GT(held, 0);
    EXPECT_LE(bound, 70) << "the sign-ins' burst and what they earned meanwhile";
}

}  // namespace
}  // namespace qv::test
