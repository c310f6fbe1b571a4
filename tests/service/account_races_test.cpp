// What another device does to an account at the very moment that its owner resets its password or deletes it, on each
// store; on PostgreSQL the other device calls a second service of the same database, as behind a load balancer. Once
// the reset or the deletion has answered, no ticket of the old password or of the deleted account works, and nothing
// of a deleted account is written.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "mail_folder.h"
#include "service/store/store.h"
#include "store/every_store.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/within.h"

namespace qv::test {
namespace {

using namespace std::chrono_literals;

class AccountRacesTest : public testing::TestWithParam<StoreKind> {
protected:
    AccountRacesTest()
        : cluster(GetParam() == StoreKind::Postgres ? std::make_optional<PostgresCluster>() : std::nullopt),
          service({folder.Path(), Url(), Unlimited()}),
          http(service.Port()) {
        if (cluster) other.emplace(ServiceProcess::Options{otherFolder.Path(), Url(), Unlimited()});
    }

    // The devices call flat out, so that many calls are in flight at the moment that matters.
    static std::vector<std::string> Unlimited() { return {"--address-rate", "0", "--account-rate", "0"}; }

    std::string Url() const { return cluster ? cluster->Url() : ""; }
    // Where the other devices call: the second service on PostgreSQL, the same one on SQLite.
    uint16_t OtherPort() const { return other ? other->Port() : service.Port(); }

    // The store as the services left it, once they have ended.
    std::unique_ptr<service::Store> StoreAfterwards() {
        if (other) other->Terminate();
        service.Terminate();
        return service::OpenStore({folder.Path(), Url()});
    }

    TempFolder folder;
    TempFolder otherFolder;
    std::optional<PostgresCluster> cluster;
    ServiceProcess service;
    std::optional<ServiceProcess> other;
    ServiceHttp http;
};

Json Credentials(const std::string& email, const std::string& password) {
    return Json::Object({{"Email", email}, {"Password", password}});
}

// Tickets gathered by threads that call until told to stop.
struct Gathered {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> tickets;  // player and ticket
    std::atomic<bool> stop = false;

    size_t Count() {
        std::lock_guard lock(mutex);
        return tickets.size();
    }
    void Add(const ServiceReply& signedIn) {
        std::lock_guard lock(mutex);
        tickets.emplace_back(signedIn.body["PlayFabId"].AsString(), signedIn.body["SessionTicket"].AsString());
    }
};

// Devices at other addresses sign in with the old password again and again while the owner resets it by the mailed
// code: the sign-ins that were checked against the old password before the reset and finish after it must not leave
// a session behind.
TEST_P(AccountRacesTest, NoTicketOfTheOldPasswordOutlivesTheResetThatAnswered) {
    const auto owner = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), owner.ticket, "victim@example.org", "oldsecret").Ok());
    ASSERT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", "victim@example.org"}})).Ok());
    const std::vector<std::string> mails = WaitForMails(folder.Path(), 2, 30);
    ASSERT_EQ(mails.size(), 2u);
    const std::string code = CodeIn(mails.back());

    Gathered gathered;
    std::atomic<int> signedIn = 0;
    std::vector<std::thread> devices;
    for (int d = 0; d < 4; ++d) {
        devices.emplace_back([&, d] {
            ServiceHttp from(OtherPort(), "127.0.0." + std::to_string(d + 2));
            while (!gathered.stop) {
                const ServiceReply reply = from.Post("/v1/login/email", Credentials("victim@example.org", "oldsecret"));
                if (reply.Ok()) {
                    gathered.Add(reply);
                    ++signedIn;
                }
            }
        });
    }
    const bool running = Within(30s, [&] { return signedIn >= 8; });
    const ServiceReply reset =
        http.Post("/v1/account/reset-password",
                  Json::Object({{"Email", "victim@example.org"}, {"Code", code}, {"Password", "newsecret"}}));
    std::this_thread::sleep_for(300ms);
    gathered.stop = true;
    for (std::thread& device : devices) device.join();
    ASSERT_TRUE(running) << "the devices' sign-ins";
    ASSERT_TRUE(reset.Ok()) << reset.text;

    ServiceHttp check(OtherPort());
    int live = 0;
    for (const auto& [player, ticket] : gathered.tickets) live += check.Post("/v1/time", Json::Object(), ticket).Ok();
    EXPECT_EQ(live, 0) << "tickets of the old password still live, of " << gathered.tickets.size();
    EXPECT_TRUE(http.Post("/v1/login/email", Credentials("victim@example.org", "newsecret")).Ok());
}

// Devices sign in by the custom ids of accounts, and send events with their tickets, while the accounts are deleted:
// once a deletion has answered, none of the deleted account's tickets works and no event of it is stored.
TEST_P(AccountRacesTest, NothingOfADeletedAccountLivesOnOrIsWritten) {
    constexpr int kAccounts = 8;
    std::vector<ServiceHttp::SignedIn> accounts;
    for (int a = 0; a < kAccounts; ++a) accounts.push_back(http.SignInGuest(fmt::format("guest_88{:014}", a)));

    Gathered gathered;
    std::vector<std::thread> devices;
    for (int a = 0; a < kAccounts; ++a) {
        devices.emplace_back([&, a] {
            ServiceHttp from(OtherPort());
            const Json signIn = Json::Object({{"CustomId", fmt::format("guest_88{:014}", a)}, {"CreateAccount", true}});
            while (!gathered.stop) {
                const ServiceReply reply = from.Post("/v1/login/custom-id", signIn);
                if (reply.Ok()) gathered.Add(reply);
            }
        });
        devices.emplace_back([&, a] {
            ServiceHttp from(OtherPort());
            const Json event = Json::Object({{"EventName", "screen_view"}, {"Body", Json::Object()}});
            while (!gathered.stop) from.Post("/v1/events", event, accounts[a].ticket);
        });
    }
    const bool running = Within(30s, [&] { return gathered.Count() >= 4 * kAccounts; });
    int deleted = 0;
    for (const ServiceHttp::SignedIn& account : accounts) {
        deleted +=
            http.Call("DeleteMyAccount", Json::Object(), account.ticket).body["FunctionResult"]["success"].AsBool();
    }
    std::this_thread::sleep_for(300ms);
    gathered.stop = true;
    for (std::thread& device : devices) device.join();
    ASSERT_TRUE(running) << "the devices' sign-ins";
    ASSERT_EQ(deleted, kAccounts);

    ServiceHttp check(OtherPort());
    int live = 0;
    for (const auto& [player, ticket] : gathered.tickets) {
        const bool deleted = std::any_of(accounts.begin(), accounts.end(), [&](const ServiceHttp::SignedIn& account) {
            return account.playerId == player;
        });
        if (deleted) live += check.Post("/v1/time", Json::Object(), ticket).Ok();
    }
    EXPECT_EQ(live, 0) << "tickets of deleted accounts still live";

    std::unique_ptr<service::Store> store = StoreAfterwards();
    std::unique_ptr<service::Transaction> read = store->BeginRead();
    for (const ServiceHttp::SignedIn& account : accounts) {
        EXPECT_FALSE(read->FindAccount(account.playerId));
        EXPECT_EQ(read->CountPlayerEvents(account.playerId, 0), 0) << "events stored under the deleted id";
    }
}

QV_ON_EVERY_STORE(AccountRacesTest);

}  // namespace
}  // namespace qv::test
