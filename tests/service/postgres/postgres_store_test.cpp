// What only PostgreSQL's store must show: that services sharing one database take one player's transactions one at
// a time, delete no row that another changed meanwhile, and outlive a restart of the database. The behaviour that every
// store shares is tested on each of them.
#include "service/store/postgres/postgres_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "service/store/prune_rows.h"
#include "support/postgres_cluster.h"

namespace qv::service {
namespace {

using namespace std::chrono_literals;

class PostgresStoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::unique_ptr<Transaction> tx = first->Begin();
        tx->InsertAccount({"P1", "", 1});
        tx->Commit();
    }

    test::PostgresCluster cluster;
    // Two services on one database.
    std::unique_ptr<Store> first = OpenPostgresStore(cluster.Url());
    std::unique_ptr<Store> second = OpenPostgresStore(cluster.Url());
};

// A function's shape: read the profile, decide, write it. Two at once must not both read the same revision.
int64_t Increment(Store& store, const std::string& playerId) {
    std::unique_ptr<Transaction> tx = store.BeginForPlayer(playerId);
    const int64_t revision = tx->LoadProfile(playerId).value_or(ProfileRecord{}).progressionRevision + 1;
    std::this_thread::sleep_for(1ms);
    tx->SaveProfile(playerId, {revision, "{}"});
    tx->Commit();
    return revision;
}

TEST_F(PostgresStoreTest, TwoServicesTakeOnePlayersTransactionsOneAtATime) {
    for (const std::string player : {"P1", "not-yet-signed-up"}) {
        std::vector<std::future<std::vector<int64_t>>> workers;
        for (Store* store : {first.get(), second.get(), first.get(), second.get()}) {
            workers.push_back(std::async(std::launch::async, [store, player] {
                std::vector<int64_t> seen;
                for (int i = 0; i < 25; ++i) seen.push_back(Increment(*store, player));
                return seen;
            }));
        }
        std::set<int64_t> revisions;
        for (auto& worker : workers) {
            for (int64_t revision : worker.get()) EXPECT_TRUE(revisions.insert(revision).second) << revision;
        }
        EXPECT_EQ(revisions.size(), 100u) << player;
        EXPECT_EQ(first->BeginRead()->LoadProfile(player)->progressionRevision, 100) << player;
    }
}

// Retention reads a batch of rows, judges each and deletes the expired ones. Another service that refreshes a row
// between the read and the deletion (a sign-in proving its address again, a code asked for again) keeps it.
TEST_F(PostgresStoreTest, ARowRefreshedWhileRetentionJudgesItStays) {
    {
        std::unique_ptr<Transaction> tx = first->Begin();
        for (const char* key : {"P1:refreshed", "P1:stale"}) tx->SaveRow("own_addresses", {key, "expired"});
        tx->Commit();
    }
    const int64_t deleted = PruneRows(*first, "own_addresses", 10, [&](Transaction&, const SharedRow& row) {
        if (row.key == "P1:refreshed") {
            std::unique_ptr<Transaction> refresh = second->Begin();
            refresh->SaveRow("own_addresses", {row.key, "proved again"});
            refresh->Commit();
        }
        return row.value == "expired";
    });
    EXPECT_EQ(deleted, 1);
    std::unique_ptr<Transaction> read = first->BeginRead();
    EXPECT_EQ(read->FindRow("own_addresses", "P1:refreshed"), "proved again");
    EXPECT_FALSE(read->FindRow("own_addresses", "P1:stale"));
}

TEST_F(PostgresStoreTest, AnotherPlayerIsNotKeptWaiting) {
    std::unique_ptr<Transaction> holding = first->BeginForPlayer("P1");
    auto other = std::async(std::launch::async, [&] { return Increment(*second, "P2"); });
    EXPECT_EQ(other.wait_for(10s), std::future_status::ready);
    auto same = std::async(std::launch::async, [&] { return Increment(*second, "P1"); });
    EXPECT_EQ(same.wait_for(200ms), std::future_status::timeout);
    holding->Commit();
    EXPECT_EQ(same.get(), 1);
}

TEST_F(PostgresStoreTest, AppendsOfTwoServicesToOneChannelTakeTurns) {
    std::vector<std::future<std::vector<int64_t>>> writers;
    for (Store* store : {first.get(), second.get(), first.get()}) {
        writers.push_back(std::async(std::launch::async, [store] {
            std::vector<int64_t> sequences;
            for (int i = 0; i < 20; ++i) {
                std::unique_ptr<Transaction> tx = store->Begin();
                sequences.push_back(tx->AppendToChannel("guild:1", "hello", 5));
                tx->Commit();
            }
            return sequences;
        }));
    }
    std::set<int64_t> sequences;
    for (auto& writer : writers) {
        for (int64_t sequence : writer.get()) sequences.insert(sequence);
    }
    EXPECT_EQ(sequences.size(), 60u);
    EXPECT_EQ(*sequences.rbegin(), 60);
}

TEST_F(PostgresStoreTest, ANameThatAnotherServiceTakesMeanwhileIsRefusedAndTheTransactionGoesOn) {
    {
        std::unique_ptr<Transaction> tx = first->Begin();
        tx->InsertAccount({"P2", "", 1});
        tx->Commit();
    }
    std::unique_ptr<Transaction> late = first->Begin();
    late->FindAccount("P2");
    {
        std::unique_ptr<Transaction> early = second->Begin();
        EXPECT_TRUE(early->SetDisplayName("P1", "Mira"));
        early->Commit();
    }
    EXPECT_FALSE(late->SetDisplayName("P2", "mira"));
    late->SaveUserData("P2", "note", "kept");
    late->Commit();
    EXPECT_EQ(first->BeginRead()->LoadUserData("P2", {}).at("note"), "kept");
}

TEST_F(PostgresStoreTest, OutlivesARestartOfTheDatabase) {
    Increment(*first, "P1");
    cluster.Restart();
    EXPECT_EQ(Increment(*first, "P1"), 2);
    EXPECT_EQ(second->BeginRead()->LoadProfile("P1")->progressionRevision, 2);
}

TEST_F(PostgresStoreTest, NoTransactionFailsForThePooledConnectionsThatARestartKilled) {
    {
        std::vector<std::unique_ptr<Transaction>> held;
        for (int i = 0; i < 4; ++i) held.push_back(first->BeginRead());
    }
    cluster.Restart();
    for (int i = 0; i < 4; ++i) EXPECT_NO_THROW(first->BeginRead()->FindAccount("P1")) << "transaction " << i;
}

TEST_F(PostgresStoreTest, ServicesStartingTogetherOnAnEmptyDatabaseBothGetTheirTables) {
    const std::string url = cluster.CreateDatabase("fresh");
    std::vector<std::future<std::unique_ptr<Store>>> starting;
    for (int i = 0; i < 4; ++i)
        starting.push_back(std::async(std::launch::async, [&] { return OpenPostgresStore(url); }));
    for (auto& store : starting) EXPECT_FALSE(store.get()->BeginRead()->FindAccount("P1"));
}

// A call that finds every pooled connection busy waits for one only as long as a statement may take, and is then
// refused: all of them busy that long is a database that hangs, and the call must be answered all the same.
TEST_F(PostgresStoreTest, ACallWaitsForAPooledConnectionOnlySoLong) {
    std::vector<std::unique_ptr<Transaction>> held;
    for (int i = 0; i < 24; ++i) held.push_back(first->BeginRead());
    const auto start = std::chrono::steady_clock::now();
    std::future<bool> waiting = std::async(std::launch::async, [&] {
        try {
            first->BeginRead();
            return false;
        } catch (const StoreError&) {
            return true;
        }
    });
    const bool answered = waiting.wait_for(20s) == std::future_status::ready;
    held.clear();  // lets a call that still waits go on, so that the test ends either way
    EXPECT_TRUE(answered && waiting.get()) << "the call waited for a connection and then got one";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 5s);
}

TEST(PostgresStoreOpenTest, AnUnreachableDatabaseIsAStoreError) {
    EXPECT_THROW(OpenPostgresStore("postgresql:///none?host=/nonexistent"), StoreError);
}

}  // namespace
}  // namespace qv::service
