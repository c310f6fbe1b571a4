// Under `SyncMode::Full` a commit counts once the database's log is synced. A caller that hears of the sync later (a
// worker that keeps a `DurabilityAwaited`, and goes on to other calls meanwhile) is told only once the sync that covers
// its commit has ended, and told when it failed; a caller that waits in `Commit` hears a failed sync as a failed
// commit. A sync that failed once leaves nothing told kept after it, until the store is opened again.
//
// The syncs come through this program's own `fdatasync`, which holds them or fails them once armed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <future>
#include <mutex>

#include "service/store/sqlite/sqlite_store.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv::service {
namespace {

enum class Syncs { Real, Held, Failing, FailingOnce };

struct SyncHook {
    std::mutex mutex;
    std::condition_variable changed;
    Syncs syncs = Syncs::Real;
    int held = 0;  // syncs waiting inside the hook

    void Set(Syncs next) {
        std::lock_guard lock(mutex);
        syncs = next;
        changed.notify_all();
    }
    void AwaitHeldSync() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return held > 0; });
    }
};

SyncHook& Hook() {
    static SyncHook hook;
    return hook;
}

}  // namespace
}  // namespace qv::service

extern "C" int fdatasync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fdatasync"));
    qv::service::SyncHook& hook = qv::service::Hook();
    std::unique_lock lock(hook.mutex);
    if (hook.syncs == qv::service::Syncs::Held) {
        ++hook.held;
        hook.changed.notify_all();
        hook.changed.wait(lock, [&] { return hook.syncs != qv::service::Syncs::Held; });
        --hook.held;
    }
    const bool fails = hook.syncs == qv::service::Syncs::Failing || hook.syncs == qv::service::Syncs::FailingOnce;
    if (hook.syncs == qv::service::Syncs::FailingOnce) hook.syncs = qv::service::Syncs::Real;
    if (fails) {
        errno = EIO;
        return -1;
    }
    lock.unlock();
    return real(fd);
}

namespace qv::service {

// The failed commits that the store keeps until all of their callers have heard of them (sqlite_store.cpp).
size_t FailuresUnheard(Store& store);

namespace {

class SqliteSyncTest : public testing::Test {
protected:
    ~SqliteSyncTest() override { Hook().Set(Syncs::Real); }

    // Commits a new account under a `DurabilityAwaited`, as a worker does, and answers what it was told of the sync.
    std::future<bool> CommitHearingLater(const std::string& playerId) {
        auto told = std::make_shared<std::promise<bool>>();
        std::future<bool> answer = told->get_future();
        const DurabilityAwaited awaited;
        auto tx = store->Begin();
        tx->InsertAccount({playerId, "", 0});
        tx->Commit();
        EXPECT_TRUE(awaited.Awaits()) << "the commit waited for its sync";
        store->WhenDurable(awaited.First(), awaited.Last(), [told](bool durable) { told->set_value(durable); });
        return answer;
    }

    test::TempFolder folder;
    std::unique_ptr<Store> store = OpenSqliteStore(folder.Path() + "/quorvane.db", SyncMode::Full);
};

TEST_F(SqliteSyncTest, AnAnswerIsToldOfItsCommitOnlyOnceTheSyncThatCoversItHasEnded) {
    Hook().Set(Syncs::Held);
    std::future<bool> first = CommitHearingLater("P1");
    Hook().AwaitHeldSync();
    std::future<bool> second = CommitHearingLater("P2");  // committed while the first one's sync is under way
    EXPECT_TRUE(store->BeginRead()->FindAccount("P2")) << "visible before it is durable";
    EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    Hook().Set(Syncs::Real);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    // Once durable, a later caller is told at once.
    bool told = false;
    store->WhenDurable(1, 1, [&](bool durable) { told = durable; });
    EXPECT_TRUE(told);
}

// The lines of a failed sync: the group's, the store's that it takes no more writes, and the stop's.
void ExpectSyncFaultLines() {
    test::ExpectError("A group of transactions failed to commit: cannot sync the database's log");
    test::ExpectError("the store takes no more writes until the service is started again");
    test::ExpectError("The database's files are left as the service found them at its stop");
}

TEST_F(SqliteSyncTest, ASyncThatFailsRefusesItsCallersAndWhatComesAfterUntilTheStoreOpensAgain) {
    ExpectSyncFaultLines();
    Hook().Set(Syncs::Failing);
    EXPECT_FALSE(CommitHearingLater("P1").get());
    Hook().Set(Syncs::Real);

    // The account is in the database, but the disk may not keep it: no write, no replay of a kept answer and no read
    // is answered as done on it, though the syncs work again.
    EXPECT_THROW(store->Begin(), StoreError);
    auto read = store->BeginRead();
    EXPECT_TRUE(read->FindAccount("P1"));
    EXPECT_THROW(read->Commit(), StoreError);
    read.reset();
    EXPECT_NE(store->Fault(), "");
    EXPECT_EQ(FailuresUnheard(*store), 0u);

    // Opened again, it reads what the disk holds, and serves.
    store.reset();
    store = OpenSqliteStore(folder.Path() + "/quorvane.db", SyncMode::Full);
    EXPECT_EQ(store->Fault(), "");
    EXPECT_TRUE(CommitHearingLater("P2").get());
}

TEST_F(SqliteSyncTest, ACallerThatWaitsInCommitHearsAFailedSyncAsAFailedCommit) {
    ExpectSyncFaultLines();
    Hook().Set(Syncs::Failing);
    auto tx = store->Begin();
    tx->InsertAccount({"P1", "", 0});
    EXPECT_THROW(tx->Commit(), StoreError);
    EXPECT_EQ(FailuresUnheard(*store), 0u);
}

// A group committed while the sync that fails is under way is written into the log after what that sync may have
// lost, which a start does not read past: the next sync's success keeps nothing of it.
TEST_F(SqliteSyncTest, AGroupCommittedWhileASyncFailsIsNotToldKeptByTheNextSync) {
    ExpectSyncFaultLines();
    Hook().Set(Syncs::Held);
    std::future<bool> first = CommitHearingLater("P1");
    Hook().AwaitHeldSync();
    std::future<bool> second = CommitHearingLater("P2");
    Hook().Set(Syncs::FailingOnce);
    EXPECT_FALSE(first.get());
    EXPECT_FALSE(second.get());
}

}  // namespace
}  // namespace qv::service
