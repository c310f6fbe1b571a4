// The answers that the service keeps for replay are bounded as they arrive from an address. Guest accounts cost
// nothing, and a change that costs nothing either (a ladder claim with nothing to claim) was kept with the player's
// whole snapshot, some 5 KB, for every new request id: a crowd of accounts on one address filled the disk at megabytes
// a second. The address's share spent, its changes wait; its reads and every other address go on.
#include <gmock/gmock.h>

#include <chrono>

#include "running_service.h"
#include "service/http/router.h"
#include "service/store/store.h"

namespace qv::test {
namespace {

using KeptAnswersTest = ServiceTest;

TEST_F(KeptAnswersTest, AnAddressIsHeldToItsShareOfKeptAnswers) {
    constexpr int kAccounts = 13;
    // Each account's calls stay within its own limit, which earns more a second than the address's share.
    constexpr int kMostCallsEach = 400;
    const service::RateLimit share = service::RateLimits{}.keptAnswersPerAddress;
    std::vector<ServiceHttp::SignedIn> crowd;
    for (int i = 0; i < kAccounts; ++i) crowd.push_back(http.SignInGuest("kept-answers-" + std::to_string(i)));

    int kept = 0;
    int held = 0;
    // Round after round until the address is held back, however long a busy machine takes over each call.
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; held < 2 * kAccounts && call < kMostCallsEach; ++call) {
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
                EXPECT_THAT(reply.body["errorMessage"].AsString(), testing::HasSubstr("from this address"));
                ++held;
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(held, 0);
    EXPECT_LE(kept, share.burst + share.rate * seconds + 1)
        << "the address's burst and what it earned in " << seconds << " s";

    // Its reads go on, and so do the changes of another address.
    EXPECT_TRUE(http.Call("GetTrustedProfile", Json::Object(), crowd[0].ticket).Ok());
    ServiceHttp elsewhere(service.Port(), "127.0.0.2");
    const ServiceHttp::SignedIn other = elsewhere.SignInGuest("kept-answers-elsewhere");
    EXPECT_TRUE(elsewhere.Call("ClaimPendingLadderRewards", Json::Object({{"requestId", "claim"}}), other.ticket).Ok());
}

// A device's id bound to the account is kept for the account's life, and any account may bind ids that nobody holds:
// an address binds no more of them than it may sign in.
TEST_F(KeptAnswersTest, AnAddressBindsNoMoreDevicesThanItMaySignIn) {
    const service::RateLimit signIns = service::RateLimits{}.signInsPerAddress;
    const auto start = std::chrono::steady_clock::now();
    const ServiceHttp::SignedIn player = http.SignInGuest("kept-devices");
    int bound = 0;
    int held = 0;
    for (int i = 0; i < 200; ++i) {
        const ServiceReply reply = http.Post(
            "/v1/account/link-custom-id", Json::Object({{"CustomId", "device-" + std::to_string(i)}}), player.ticket);
        if (reply.Ok()) {
            ++bound;
        } else {
            ASSERT_EQ(reply.status, 429) << reply.text;
            ++held;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(held, 0);
    EXPECT_LE(bound, signIns.burst + signIns.rate * seconds)
        << "the sign-ins' burst and what they earned in " << seconds << " s, the account's own sign-in among them";
}

}  // namespace
}  // namespace qv::test
