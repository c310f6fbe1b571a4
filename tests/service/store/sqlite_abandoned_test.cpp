// When SQLite gives up the whole outer transaction by itself (an I/O error, a full disk, no memory), every call whose
// savepoint was released into it and that waits for the group's commit must hear that its write is lost, and only
// those: what the database holds afterwards is exactly what `Commit` said it holds.
//
// The fault comes from a file layer beneath SQLite that fails reads once armed. The writer keeps what it read in its
// cache, so a read of rows that it never read before goes to the file, fails, and SQLite rolls everything back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "service/store/sqlite/sqlite_store.h"
#include "support/temp_folder.h"
#include "support/test_log.h"

namespace qv::service {

// The failed commits and given-up transactions that the store keeps until all of their callers have heard of them:
// none once every caller has.
size_t FailuresUnheard(Store& store);

namespace {

std::atomic<bool> gFailReads = false;
sqlite3_vfs* gReal = nullptr;

struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;  // the real file follows this one in the same allocation
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
    if (gFailReads.exchange(false)) return SQLITE_IOERR_READ;
    return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
int Write(sqlite3_file* f, const void* in, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xWrite(Real(f), in, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int Control(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Device(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;  // no mapping: every read goes through Read
    return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {3,       Close,      Read,      Write,   Truncate,   Sync,   FileSize,
                                     Lock,    Unlock,     CheckLock, Control, SectorSize, Device, ShmMap,
                                     ShmLock, ShmBarrier, ShmUnmap,  Fetch,   Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* fault = reinterpret_cast<FaultFile*>(file);
    fault->real = reinterpret_cast<sqlite3_file*>(fault + 1);
    const int rc = gReal->xOpen(gReal, name, fault->real, flags, outFlags);
    fault->base.pMethods = rc == SQLITE_OK && fault->real->pMethods ? &kMethods : nullptr;
    return rc;
}

sqlite3_vfs* FaultVfs() {
    static sqlite3_vfs vfs = [] {
        gReal = sqlite3_vfs_find(nullptr);
        sqlite3_vfs copy = *gReal;
        copy.szOsFile = static_cast<int>(sizeof(FaultFile)) + gReal->szOsFile;
        copy.zName = "quorvane-fault";
        copy.pNext = nullptr;
        copy.xOpen = Open;
        return copy;
    }();
    return &vfs;
}

constexpr int kColdRows = 1600;

// Whether the thread `id` of this process is asleep within a while: the second call's, which has nothing to wait for
// but the writer, however long a busy machine takes to run it there.
bool AsleepSoon(pid_t id) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        std::ifstream file("/proc/self/task/" + std::to_string(id) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The state follows the name, which is in parentheses.
        const size_t name = stat.rfind(')');
        if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S') return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

class AbandonedTransactionTest : public testing::Test {
protected:
    void SetUp() override {
        sqlite3_vfs_register(FaultVfs(), 1);  // the default for every connection opened from now on
        // Rows that the store's writer has never read: a read of one of them goes to the file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        std::unique_ptr<Store> made = OpenSqliteStore(path);
        made.reset();
        std::string insert = "BEGIN;";
        for (int i = 0; i < kColdRows; ++i) {
            insert += "INSERT INTO shared_rows(tbl, key, value) VALUES('cold', 'k" + std::to_string(1000 + i) +
                      "', hex(zeroblob(1500)));";
        }
        insert += "COMMIT;";
        ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    void TearDown() override { sqlite3_vfs_unregister(FaultVfs()); }

    test::TempFolder folder;
    std::string path = folder.Path() + "/quorvane.db";
};

TEST_F(AbandonedTransactionTest, ACallWhoseWriteSQLiteGaveUpIsToldSoAndNoOtherIs) {
    test::ExpectError("gave up a transaction");
    std::unique_ptr<Store> store = OpenSqliteStore(path);
    int overlapped = 0;
    // Whether the second reaches the writer before the committer is a race on every round: a busy machine needs more
    // rounds for a few of them to fall that way.
    for (int round = 0; round < 200 && overlapped < 3; ++round) {
        const std::string key = "first-" + std::to_string(round);
        std::unique_ptr<Transaction> first = store->Begin();
        first->SaveRow("test", {key, "written"});
        // The second waits for the writer while the first releases its savepoint, and so runs inside the same outer
        // transaction, before the committer's commit.
        std::promise<pid_t> waiting;
        auto second = std::async(std::launch::async, [&] {
            waiting.set_value(gettid());
            std::unique_ptr<Transaction> tx = store->Begin();
            gFailReads = true;
            try {
                tx->FindRow("cold", "k" + std::to_string(1000 + (round * 37) % kColdRows));
            } catch (const StoreError&) {
            }
            gFailReads = false;
        });
        EXPECT_TRUE(AsleepSoon(waiting.get_future().get())) << "round " << round;
        bool committed = true;
        try {
            first->Commit();
        } catch (const StoreError&) {
            committed = false;
        }
        second.get();
        first.reset();
        const bool stored = store->BeginRead()->FindRow("test", key).has_value();
        EXPECT_EQ(stored, committed) << "round " << round;
        if (!committed) ++overlapped;
        // Whatever happened, the store goes on.
        std::unique_ptr<Transaction> after = store->Begin();
        after->SaveRow("test", {"after-" + key, "written"});
        after->Commit();
        EXPECT_TRUE(store->BeginRead()->FindRow("test", "after-" + key)) << "round " << round;
    }
    EXPECT_GT(overlapped, 0) << "no round had the two calls in one group";
    // Every caller has heard, so the store keeps nothing of the transactions given up: a full disk gives up one as
    // fast as calls arrive.
    EXPECT_EQ(FailuresUnheard(*store), 0u);
}

}  // namespace
}  // namespace qv::service
