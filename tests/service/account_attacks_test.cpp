// Attacks on the way into accounts, run against the built service on each store: identifiers cut short by a NUL,
// and guesses at one account's password.
#include <gtest/gtest.h>

#include <optional>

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
    const ServiceReply cut = http.Post(
        "/v1/login/custom-id",
        Json::Object({{"CustomId", WithNul("guest_00112233445566aa", "anything")}, {"CreateAccount", true}}));
    EXPECT_EQ(cut.status, 400);
    EXPECT_EQ(cut.Error(), "InvalidParams");
    EXPECT_TRUE(cut.body["SessionTicket"].AsString().empty()) << "signed into the account that the id names before "
                                                                 "its NUL";

    // Request ids that differ only after a NUL would share one stored answer.
    for (const std::string& id : {WithNul("request-0001", "a"), WithNul("request-0001", "b")}) {
        const ServiceReply reply =
            http.Call("RequestEnergyRefill", Json::Object({{"requestId", id}}), victim.ticket);
        EXPECT_EQ(reply.body["FunctionResult"]["errorCode"].AsString(), "invalid_request") << reply.text;
    }
    EXPECT_EQ(http.SignInGuest("guest_00112233445566aa").playerId, victim.playerId);
}

QV_ON_EVERY_STORE(AccountAttacksTest);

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
