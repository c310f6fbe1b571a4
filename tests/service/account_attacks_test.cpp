// Attacks on the way into accounts, run against the built service on each store: identifiers cut short by a NUL,
// and guesses at one account's password.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "mail_folder.h"

#include "store/every_store.h"
#include "support/service_http.h"
#include "support/service_process.h"

namespace qv::test {
namespace {

class AccountAttacksTest : public testing::TestWithParam<StoreKind> {
protected:
    AccountAttacksTest()
        : cluster(GetParam() == StoreKind::Postgres ? std::make_optional<PostgresCluster>() : std::nullopt),
          service({folder.Path(), cluster ? cluster->Url() : "", {}}),
          http(service.Port()) {}

    TempFolder folder;
    std::optional<PostgresCluster> cluster;
    ServiceProcess service;
    ServiceHttp http;
};

std::string WithNul(std::string_view before, std::string_view after) {
    return std::string(before) + '\0' + std::string(after);
}

TEST_P(AccountAttacksTest, ANulInAnIdentifierIsRefusedAndNamesNoOtherKey) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    const ServiceReply cut =
        http.Post("/v1/login/custom-id",
                  Json::Object({{"CustomId", WithNul("guest_00112233445566aa", "anything")}, {"CreateAccount", true}}));
    EXPECT_EQ(cut.status, 400);
    EXPECT_EQ(cut.Error(), "InvalidParams");
    EXPECT_TRUE(cut.body["SessionTicket"].AsString().empty()) << "signed into the account that the id names before "
                                                                 "its NUL";

    // Request ids that differ only after a NUL would share one stored answer.
    for (const std::string& id : {WithNul("request-0001", "a"), WithNul("request-0001", "b")}) {
        const ServiceReply reply = http.Call("RequestEnergyRefill", Json::Object({{"requestId", id}}), victim.ticket);
        EXPECT_EQ(reply.body["FunctionResult"]["errorCode"].AsString(), "invalid_request") << reply.text;
    }
    EXPECT_EQ(http.SignInGuest("guest_00112233445566aa").playerId, victim.playerId);
}

// 50 addresses of the loopback network guess at one account's password together: a few guesses are judged, the rest
// are held back, and the player is told so.
TEST_P(AccountAttacksTest, GuessesAtOneAccountFromManyAddressesAreHeldBack) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    constexpr int kAddresses = 50;
    constexpr int kGuessesEach = 4;
    std::atomic<int> judged = 0;
    std::atomic<int> held = 0;
    std::vector<std::thread> attackers;
    for (int a = 0; a < kAddresses; ++a) {
        attackers.emplace_back([&, a] {
            ServiceHttp from(service.Port(), "127.0.0." + std::to_string(a + 2));
            for (int g = 0; g < kGuessesEach; ++g) {
                const ServiceReply reply = from.Post(
                    "/v1/login/email",
                    Json::Object({{"Email", "victim@example.org"}, {"Password", fmt::format("guess{}-{}", a, g)}}));
                if (reply.Error() == "InvalidEmailOrPassword") ++judged;
                if (reply.Error() == "SignInHeld") ++held;
            }
        });
    }
    for (std::thread& attacker : attackers) attacker.join();
    EXPECT_LE(judged, 10) << "guesses judged of " << kAddresses * kGuessesEach;
    EXPECT_EQ(judged + held, kAddresses * kGuessesEach);
    const ServiceReply owner =
        http.Post("/v1/login/email", Json::Object({{"Email", "victim@example.org"}, {"Password", "secret12"}}));
    EXPECT_EQ(owner.status, 429);
    EXPECT_EQ(owner.Error(), "SignInHeld");
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), victim.ticket).Ok()) << "the account's own session goes on";
}

QV_ON_EVERY_STORE(AccountAttacksTest);

// Sign-ins by password from many connections at once wait for the few threads that hash, or are turned away; the
// other calls find workers free and answer at once.
TEST(PasswordHashingTest, ACrowdOfSignInsLeavesTheOtherCallsTheirWorkers) {
    TempFolder folder;
    ServiceProcess service({folder.Path(), "", {"--address-rate", "0"}});
    ServiceHttp http(service.Port());
    const auto player = http.SignInGuest("guest_00112233445566aa");
    std::atomic<bool> done = false;
    std::vector<std::thread> crowd;
    for (int c = 0; c < 48; ++c) {
        crowd.emplace_back([&, c] {
            ServiceHttp mine(service.Port());
            for (int i = 0; !done; ++i) {
                mine.Post("/v1/login/email",
                          Json::Object({{"Email", fmt::format("n{}-{}@example.org", c, i)}, {"Password", "secret12"}}));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> times;
    for (int i = 0; i < 30; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(http.Post("/v1/time", Json::Object(), player.ticket).Ok());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    done = true;
    for (std::thread& thread : crowd) thread.join();
    std::sort(times.begin(), times.end());
    EXPECT_LT(times[times.size() / 2], 40.0) << "the median of /v1/time in ms";
}

// Guest accounts of one address that ask again and again to protect themselves, each asking for a password's hash,
// are held to the address's sign-ins, so that the hashing queue keeps room for a sign-in by password from elsewhere.
TEST(PasswordHashingTest, ProtectionsAskedFromOneAddressLeaveASignInFromAnotherItsHash) {
    TempFolder folder;
    ServiceProcess service({folder.Path(), "", {}});
    ServiceHttp http(service.Port());
    const auto owner = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), owner.ticket, "owner@example.org", "secret12").Ok());
    std::vector<std::string> tickets;
    for (int i = 0; i < 32; ++i) tickets.push_back(http.SignInGuest(fmt::format("guest_77{:014}", i)).ticket);

    std::atomic<bool> done = false;
    std::vector<std::thread> crowd;
    for (int c = 0; c < 32; ++c) {
        crowd.emplace_back([&, c] {
            ServiceHttp from(service.Port(), "127.0.0.2");
            const Json body = Json::Object(
                {{"Email", fmt::format("crowd{}@example.org", c)}, {"Password", "secret12"}, {"Username", "crowd"}});
            while (!done) from.Post("/v1/account/add-username-password", body, tickets[c]);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ServiceHttp elsewhere(service.Port(), "127.0.0.3");
    int signedIn = 0;
    for (int i = 0; i < 5; ++i) {
        const ServiceReply reply =
            elsewhere.Post("/v1/login/email", Json::Object({{"Email", "owner@example.org"}, {"Password", "secret12"}}));
        if (reply.Ok()) ++signedIn;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    done = true;
    for (std::thread& thread : crowd) thread.join();
    EXPECT_GE(signedIn, 3) << "sign-ins by password that found the hashing queue free, of 5";
}

// The stores themselves refuse a NUL alike, whoever asks.
class StoreNulTest : public EveryStoreTest {};

TEST_P(StoreNulTest, BothStoresRefuseATextWithANul) {
    AddPlayer("P1");
    EXPECT_THROW(store->Begin()->FindPlayerByCustomId(WithNul("P", "1")), service::StoreValueRefused);
    EXPECT_THROW(store->Begin()->InsertCustomId(WithNul("guest_1", "x"), "P1"), service::StoreValueRefused);
}

QV_ON_EVERY_STORE(StoreNulTest);

}  // namespace
}  // namespace qv::test
