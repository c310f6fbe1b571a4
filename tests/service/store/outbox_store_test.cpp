// The outbox's part of the store's contract, the same on SQLite and on PostgreSQL.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "service/store/every_store.h"
#include "service/store/postgres/connection.h"
#include "service/store/store.h"

namespace qv::service {
namespace {

using test::EveryStoreTest;
using OutboxStoreTest = EveryStoreTest;

// The fields are positional, so they must follow the order of `KeptMail`. The leading 0 stands
// where the store puts its own id, which is why the tests read a mail back before they claim it. A
// mail without a player names no code table either.
KeptMail MailTo(const std::string& recipient, const std::string& playerId, int64_t keptMs, int64_t dueMs) {
    return {
        0,      recipient, "Subject", "Body",  "token-" + recipient, playerId, playerId.empty() ? "" : "codes", "hash",
        keptMs, dueMs,     0,         "keeper"};
}

std::vector<std::string> RecipientsByDue(Store& store) {
    std::vector<std::string> recipients;
    for (const KeptMail& mail : store.BeginRead()->MailByDue(10)) recipients.push_back(mail.recipient);
    return recipients;
}

TEST_P(OutboxStoreTest, KeptMailComesByItsDueMomentAndOneServiceClaimsEachTry) {
    {
        auto tx = store->Begin();
        // Kept first but due last, so neither the order of insertion nor the kept moment can give
        // the expected order.
        tx->KeepMail(MailTo("late@example.org", "", 100, 300));
        tx->KeepMail(MailTo("first@example.org", "P1", 200, 200));
        tx->KeepMail(MailTo("second@example.org", "P2", 250, 250));
        tx->Commit();
    }
    EXPECT_EQ(RecipientsByDue(*store),
              (std::vector<std::string>{"first@example.org", "second@example.org", "late@example.org"}));
    const KeptMail first = store->BeginRead()->MailByDue(1).at(0);
    EXPECT_EQ(first.playerId, "P1");
    EXPECT_EQ(first.codeTable, "codes");
    EXPECT_EQ(first.token, "token-first@example.org");
    EXPECT_EQ(first.keptBy, "keeper");

    // Two services that saw the same mail due: one of them claims it.
    const std::unique_ptr<Store> other = Open();
    {
        auto tx = store->Begin();
        EXPECT_TRUE(tx->ClaimMail(first.id, first.dueMs, 10'000));
        tx->Commit();
    }
    {
        auto tx = other->Begin();
        // Both claims name the due moment 200 that was read before either began. The first has
        // already taken it, so the same claim from the second store finds nothing to take.
        EXPECT_FALSE(tx->ClaimMail(first.id, first.dueMs, 10'000));
        // Due at 5'000 now, the mail falls behind those due at 250 and 300, and its attempts
        // become 1.
        tx->RescheduleMail(first.id, 5'000, 1);
        tx->Commit();
    }
    EXPECT_EQ(RecipientsByDue(*store),
              (std::vector<std::string>{"second@example.org", "late@example.org", "first@example.org"}));
    EXPECT_EQ(store->BeginRead()->MailByDue(10).back().attempts, 1);

    {
        auto tx = store->Begin();
        tx->DeleteMail(first.id);
        // Pruning goes by the kept moment, not the due one: the late mail was kept at 100 and goes
        // although it is due at 300, while the one kept at 250 stays. The first mail, kept at
        // exactly 200, is deleted beforehand, so the count speaks of the late one alone.
        EXPECT_EQ(tx->PruneMail(200, 10), 1) << "kept before the moment";
        tx->Commit();
    }
    EXPECT_EQ(RecipientsByDue(*store), std::vector<std::string>{"second@example.org"});
    EXPECT_EQ(store->BeginRead()->CountMail(), 1);
    {
        // No account was inserted for P2 here, so its mail can only go by the player id that it
        // carries.
        auto tx = store->BeginForPlayer("P2");
        tx->DeleteAccount("P2");
        tx->Commit();
    }
    EXPECT_EQ(store->BeginRead()->CountMail(), 0) << "the mail that tells a deleted account's code goes with it";
}

// A data folder or database from before the outbox gains it when the service starts on it.
TEST_P(OutboxStoreTest, AStoreMadeBeforeTheOutboxGainsIt) {
    AddPlayer("P1");
    // The store is closed before its table is dropped, so that it is the opening below that has to
    // make the table again.
    store.reset();
    if (cluster) {
        postgres::Connection(cluster->Url()).RunScript("DROP TABLE mail_outbox");
    } else {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder.Path() + "/quorvane.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE mail_outbox", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    store = Open();
    EXPECT_TRUE(store->BeginRead()->FindAccount("P1"));
    auto tx = store->Begin();
    tx->KeepMail(MailTo("ada@example.org", "P1", 1, 1));
    tx->Commit();
    EXPECT_EQ(store->BeginRead()->CountMail(), 1);
}

QV_ON_EVERY_STORE(OutboxStoreTest);

}  // namespace
}  // namespace qv::service
