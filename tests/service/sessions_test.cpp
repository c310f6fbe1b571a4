// Sessions as every service of one store sees them: a ticket that one service ended, by a sign-out or with its
// account, is refused by all of them at the next call, however recently they took it.
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "service/store/every_store.h"

namespace qv::test {
namespace {

using service::SessionKeeper;

using SessionsTest = EveryStoreTest;

const DateTime kNow(2026, 12, 28, 12);

// The name of the refusal of the ticket at that moment, or empty when it is taken.
std::string RefusalOf(SessionKeeper& keeper, const std::string& ticket, DateTime now = kNow) {
    try {
        keeper.PlayerOf(ticket, now);
        return "";
    } catch (const service::ServiceFailure& failure) {
        return failure.kind.name;
    }
}

TEST_P(SessionsTest, AnEndedTicketIsRefusedAtOnceByEveryServiceOfTheStore) {
    const std::unique_ptr<service::Store> otherStore = Open();
    SessionKeeper one(*store);
    SessionKeeper other(*otherStore);
    AddPlayer("P1");
    AddPlayer("P2");
    const auto open = [&](const std::string& playerId) {
        auto tx = store->Begin();
        const std::string ticket = "Bearer " + one.Open(*tx, playerId, kNow);
        tx->Commit();
        return ticket;
    };
    const std::string signedOut = open("P1");
    const std::string deleted = open("P2");
    for (SessionKeeper* keeper : {&one, &other}) {
        EXPECT_EQ(keeper->PlayerOf(signedOut, kNow), "P1");
        EXPECT_EQ(keeper->PlayerOf(deleted, kNow), "P2");
    }

    one.End(signedOut);
    {
        auto tx = store->BeginForPlayer("P2");
        tx->DeleteAccount("P2");
        tx->Commit();
    }
    for (SessionKeeper* keeper : {&one, &other}) {
        EXPECT_EQ(RefusalOf(*keeper, signedOut), "InvalidSessionTicket");
        EXPECT_EQ(RefusalOf(*keeper, deleted), "InvalidSessionTicket");
    }
    EXPECT_EQ(RefusalOf(other, ""), "NotAuthenticated");
    EXPECT_EQ(RefusalOf(other, "Bearer " + std::string(64, 'g')), "InvalidSessionTicket");
    EXPECT_EQ(RefusalOf(other, open("P1").substr(0, 40)), "InvalidSessionTicket");
}

// A ticket refused as expired is refused for good: by the same service once its clock is set back, and by another whose
// clock is behind, which both took it again once.
TEST_P(SessionsTest, ATicketRefusedAsExpiredStaysRefusedWhateverTheClock) {
    const std::unique_ptr<service::Store> otherStore = Open();
    SessionKeeper one(*store);
    SessionKeeper other(*otherStore);
    AddPlayer("P1");
    auto tx = store->Begin();
    const std::string ticket = "Bearer " + one.Open(*tx, "P1", kNow);
    tx->Commit();
    const DateTime expiry = kNow + TimeSpan::FromMilliseconds(SessionKeeper::kLifetimeMs);
    EXPECT_EQ(RefusalOf(other, ticket, expiry.AddSeconds(-20)), "");
    EXPECT_EQ(RefusalOf(one, ticket, expiry.AddSeconds(1)), "InvalidSessionTicket");
    for (SessionKeeper* keeper : {&one, &other}) {
        EXPECT_EQ(RefusalOf(*keeper, ticket, expiry.AddSeconds(-20)), "InvalidSessionTicket");
        EXPECT_EQ(RefusalOf(*keeper, ticket, kNow), "InvalidSessionTicket");
    }
}

QV_ON_EVERY_STORE(SessionsTest);

}  // namespace
}  // namespace qv::test
