// One writer connection inside one long SQLite transaction: each of the service's transactions is a savepoint in it,
// and a committer thread commits the whole group at once, so that many answers share one commit. With `Full` a syncer
// thread syncs the log beside it, each sync covering every group committed since the last, so that many groups share
// one sync and the committer never waits for the disk. A savepoint that was released waits for its group's commit
// (and with `Full` its sync) before `Commit` returns, so no answer leaves before it is durable; a caller that holds a
// `DurabilityAwaited` hears of the sync later instead, and sends its answer only then. A checkpointer thread moves the
// log into the database on a connection of its own, so that the writer waits for that copy and its syncs only when the
// committer moves the last few pages of a long log, which lets it start again.

#include "service/store/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "service/log_throttle.h"
#include "service/store/sqlite/database_check.h"
#include "service/store/sqlite/database_files.h"
#include "service/store/sqlite/sqlite_queries.h"
#include "service/store/sqlite/sqlite_schema.h"

namespace qv::service {

namespace {

// Every this many pages (4 KiB each) that the log grows, the checkpointer moves them into the database beside the
// writer, so that it keeps up with the log and little is left for the committer.
constexpr int kCheckpointPages = 100;
// A log of this many pages is moved by the committer too, between two groups, so that the writer's next transaction
// starts the log again from its beginning: only a writer that began once all of the log was in the database does.
// It waits for the checkpointer to be between two moves, when what is left to copy and sync is least, unless the log
// grew to four times that.
constexpr int kRestartPages = 8'000;
// The writer's cache of database pages, in KiB: it reads every row that it changes, and a player's profile spans a
// few pages. (Readers keep SQLite's default; mapping the file instead costs a new mapping whenever it grows.)
constexpr const char* kWriterCache = "PRAGMA cache_size = -65536";
constexpr const char* kDropped = "the database gave up the transaction (a full disk, an I/O error, no memory)";

class SqliteStore;

class WriteTransaction final : public SqliteQueries {
public:
    WriteTransaction(SqliteStore& store, SqliteConnection& connection, std::unique_lock<std::mutex> writer);
    ~WriteTransaction() override;
    void Commit() override;

private:
    SqliteStore& _store;
    std::unique_lock<std::mutex> _writer;
};

class ReadTransaction final : public SqliteQueries {
public:
    ReadTransaction(SqliteStore& store, std::unique_ptr<SqliteConnection> connection);
    ~ReadTransaction() override;
    // Waits until everything that it may have read is durable, so that an answer made of it survives a crash.
    void Commit() override;

private:
    SqliteStore& _store;
    std::unique_ptr<SqliteConnection> _connection;
};

class SqliteStore final : public Store {
public:
    using Clock = std::chrono::steady_clock;

    SqliteStore(const std::string& path, SyncMode sync)
        : _path(path), _sync(sync), _writer(path, false), _checkpoints(path, false) {
        _writer.WatchDamage([this](const std::string& finding) { NoteDamage(finding); });
        _checkpoints.WatchDamage([this](const std::string& finding) { NoteDamage(finding); });
        try {
            Prepare();
        } catch (const StoreError& fault) {
            if (Damage().empty()) throw;
            throw StoreError(DamagedDatabase(_path, fault.what()));
        }
        _files.emplace(_path);
        _writer.WatchLog([this](int pages) { OnLogGrown(pages); });
        _serving = true;
        _committer = std::thread([this] { CommitGroups(); });
        _syncer = std::thread([this] { SyncGroups(); });
        _checkpointer = std::thread([this] { MoveLogIntoDatabase(); });
    }

    // Nothing that fails here may leave the destructor: what is left to commit is only the store's own checks, since
    // every call that wrote has heard of its commit before the committer ends.
    ~SqliteStore() override {
        StopThreads();
        std::lock_guard writer(_writerMutex);
        try {
            if (_writer.InTransaction()) _writer.Run(FaultWithWriter().empty() ? "COMMIT" : "ROLLBACK");
        } catch (const StoreError& fault) {
            Log::Error("[Service] The database could not be closed cleanly: {}", fault.what());
        }
        if (_log >= 0) close(_log);
        if (const std::string fault = FaultWithWriter(); !fault.empty()) LeaveTheFilesAsFound(fault);
    }

    // Damage that a statement met, else files lost beneath the store; once found, every write is refused, and the
    // log is kept from the files found (with the writer, so that no commit goes into it meanwhile).
    std::string Fault() override {
        std::string fault = FindFault();
        if (!fault.empty()) {
            std::lock_guard writer(_writerMutex);
            KeepTheLogApart();
        }
        return fault;
    }

    std::unique_ptr<Transaction> Begin() override {
        if (_faulted) throw StoreError(Fault());
        std::unique_lock writer(_writerMutex);
        NoteIfAbandoned();
        if (!_writer.InTransaction()) {
            _writer.Run("BEGIN IMMEDIATE");
            ++_outer;
            _outerOpen = true;
        }
        _writer.Run("SAVEPOINT work");
        return std::make_unique<WriteTransaction>(*this, _writer, std::move(writer));
    }

    // The single writer holds every player's lock at once.
    std::unique_ptr<Transaction> BeginForPlayer(const std::string&) override { return Begin(); }
    bool HasOneWriter() const override { return true; }

    // The players' commits tell it as well as a check's would, and the check then takes no turn of the writer.
    bool CommittedLately(std::chrono::milliseconds within) const override {
        const int64_t committed = _committedAt;
        return committed > _failedAt && Clock::now().time_since_epoch() - Clock::duration(committed) < within;
    }

    std::unique_ptr<Transaction> BeginRead() override {
        std::unique_ptr<SqliteConnection> connection;
        {
            std::lock_guard lock(_readersMutex);
            if (!_readers.empty()) {
                connection = std::move(_readers.back());
                _readers.pop_back();
            }
        }
        if (!connection) {
            connection = std::make_unique<SqliteConnection>(_path, true);
            connection->WatchDamage([this](const std::string& finding) { NoteDamage(finding); });
        }
        connection->Run("BEGIN");
        return std::make_unique<ReadTransaction>(*this, std::move(connection));
    }

    void ReturnReader(std::unique_ptr<SqliteConnection> connection) {
        try {
            connection->Run("COMMIT");
        } catch (const StoreError&) {
            return;  // a connection in doubt is closed, not reused
        }
        std::lock_guard lock(_readersMutex);
        _readers.push_back(std::move(connection));
    }

    // Called with the writer held, after the savepoint was released; waits for the group's commit once released.
    // A group can span two outer transactions: one that SQLite gave up, whose savepoints are lost, and the one that
    // began after it. Each waiter is told the fate of its own.
    void AwaitGroupCommit(std::unique_lock<std::mutex>& writer) {
        NoteIfAbandoned();
        if (!_writer.InTransaction()) {
            writer.unlock();
            throw StoreError(kDropped);
        }
        std::unique_lock lock(_groupMutex);
        const int64_t group = _openGroup;
        const int64_t outer = _outer;
        DurabilityAwaited* const awaited = Deferring();
        ++_waitingInOpenGroup;
        if (awaited) ++_deferredInOpenGroup;
        ++_waitingInOuter;
        writer.unlock();
        _groupChanged.notify_all();
        _groupChanged.wait(lock, [&] { return (awaited ? _committedGroup : _endedGroup) >= group; });
        const bool failed = HearFailure(_failedGroups, group);
        const bool unsynced = !awaited && HearFailure(_unsyncedGroups, group);
        if (HearLoss(outer)) throw StoreError(kDropped);
        if (failed || unsynced) throw StoreError("the database could not commit: " + _failure);
        if (awaited) awaited->Note(group);
    }

    size_t UnheardFailures() {
        std::lock_guard lock(_groupMutex);
        return _failedGroups.size() + _unsyncedGroups.size() + _lostOuters.size();
    }

    // Committed transactions are visible to readers before the syncer has made them durable.
    void AwaitVisibleDurable() {
        std::unique_lock lock(_groupMutex);
        const int64_t visible = _visibleGroup;
        if (_endedGroup < visible) {
            if (DurabilityAwaited* const awaited = Deferring()) return awaited->Note(visible);
            _groupChanged.wait(lock, [&] { return _endedGroup >= visible; });
        }
        // What it read may be of a group that the disk may not keep.
        if (MayBeLost(visible)) throw StoreError(SyncFault());
    }

    // Groups end in order, and none is kept once one before it may not be: the last one that it needs tells.
    void WhenDurable(int64_t, int64_t last, std::function<void(bool)> then) override {
        std::unique_lock lock(_groupMutex);
        if (_endedGroup < last) {
            _whenDurable.emplace(last, std::move(then));
            return;
        }
        const bool durable = !MayBeLost(last);
        lock.unlock();
        then(durable);
    }

private:
    std::string FindFault() {
        std::string fault = Damage();
        if (fault.empty() && _files) fault = _files->Lost();
        if (fault.empty()) fault = SyncFault();
        if (!fault.empty()) _faulted = true;
        return fault;
    }

    // `Fault`, with the writer held.
    std::string FaultWithWriter() {
        std::string fault = FindFault();
        if (!fault.empty()) KeepTheLogApart();
        return fault;
    }

    // With the writer held, from the finding of a fault on, at each look: a kill at any moment after it leaves the
    // store's log where only the database that it belongs to reads it at the next start, and the answered commits
    // that only the log held written back when the database is still the store's.
    void KeepTheLogApart() {
        if (!_files) return;
        if (const std::string kept = _files->KeepLog(!Damage().empty()); !kept.empty()) {
            Log::Error("[Service] The store takes no more writes, and {}", kept);
        }
    }

    void StopThreads() {
        {
            std::lock_guard lock(_groupMutex);
            _stopping = true;
        }
        _groupChanged.notify_all();
        _committer.join();
        {
            std::lock_guard lock(_groupMutex);
            _syncsEnd = true;
        }
        _syncWanted.notify_all();
        _syncer.join();
        {
            std::lock_guard lock(_checkpointMutex);
            _checkpointsEnd = true;
        }
        _checkpointWanted.notify_all();
        _checkpointer.join();
    }

    // At the close, with the writer held, of a store whose files were replaced or damaged, once its log was kept
    // apart from them: no connection moves the log into the database as it closes, which would write the store's
    // pages into whatever now stands in the folder (a backup restored over the database, above all).
    void LeaveTheFilesAsFound(const std::string& fault) {
        _writer.KeepLogAtClose();
        _checkpoints.KeepLogAtClose();
        std::lock_guard lock(_readersMutex);
        for (const std::unique_ptr<SqliteConnection>& reader : _readers) reader->KeepLogAtClose();
        const std::string kept = _files ? _files->Kept() : "";
        Log::Error("[Service] The database's files are left as the service found them at its stop ({}){}", fault,
                   kept.empty() ? "" : "; " + kept);
    }

    void CommitGroups() {
        std::unique_lock lock(_groupMutex);
        for (;;) {
            _groupChanged.wait(lock, [&] { return _stopping || _waitingInOpenGroup > 0; });
            if (_waitingInOpenGroup == 0) return;  // stopping
            lock.unlock();
            std::string failure;
            int64_t group = 0;
            int waiters = 0;
            int deferred = 0;
            {
                std::lock_guard writer(_writerMutex);
                // Set before the commit shows the group to readers, so that a reader that saw it waits for it.
                lock.lock();
                _visibleGroup = _openGroup;
                lock.unlock();
                failure = CommitOpenTransaction();
                if (failure.empty()) RestartLogWhenLong();
                lock.lock();
                group = _openGroup++;
                waiters = std::exchange(_waitingInOpenGroup, 0);
                deferred = std::exchange(_deferredInOpenGroup, 0);
                _waitingInOuter = 0;  // the outer transaction has ended, committed or not
            }
            _committedGroup = group;
            if (!failure.empty()) {
                NoteFailure(failure);
                _failedGroups.emplace(group, waiters);
            }
            if (_sync == SyncMode::Full) {
                // The next groups commit while this one reaches the disk; its waiters in `Commit` wait for that.
                _unsynced.push_back({group, waiters - deferred, failure.empty()});
                _syncWanted.notify_one();
            } else {
                if (failure.empty()) _committedAt = Clock::now().time_since_epoch().count();
                _endedGroup = group;
            }
            _groupChanged.notify_all();
        }
    }

    // With `Full`: one sync covers every group committed since the last one began, and ends them all in order.
    void SyncGroups() {
        std::unique_lock lock(_groupMutex);
        for (;;) {
            _syncWanted.wait(lock, [&] { return _syncsEnd || !_unsynced.empty(); });
            if (_unsynced.empty()) return;  // ending
            const std::vector<Unsynced> batch = std::exchange(_unsynced, {});
            const bool written = std::ranges::any_of(batch, &Unsynced::committed);
            const bool failedBefore = _firstUnsyncedGroup != 0;
            const std::string failedSync = _failure;
            lock.unlock();
            // Once a sync has failed, no later one tells that the groups since are kept (see NoteSyncFault).
            const std::string failure = !written ? "" : failedBefore ? failedSync : SyncLog();
            lock.lock();
            if (written && failure.empty()) _committedAt = Clock::now().time_since_epoch().count();
            if (!failure.empty()) {
                if (!failedBefore) NoteSyncFault(failure, batch.front().group);
                for (const Unsynced& group : batch) {
                    if (group.committed && group.waiters > 0) _unsyncedGroups.emplace(group.group, group.waiters);
                }
            }
            _endedGroup = batch.back().group;
            std::vector<std::pair<bool, std::function<void(bool)>>> due;
            while (!_whenDurable.empty() && _whenDurable.begin()->first <= _endedGroup) {
                auto& [last, awaited] = *_whenDurable.begin();
                due.emplace_back(!MayBeLost(last), std::move(awaited));
                _whenDurable.erase(_whenDurable.begin());
            }
            _groupChanged.notify_all();
            lock.unlock();
            for (auto& [durable, then] : due) then(durable);
            lock.lock();
        }
    }

    // With the group mutex held: a group that failed to commit or to sync. A full disk fails every group, as fast as
    // calls arrive.
    void NoteFailure(const std::string& failure) {
        _failedAt = Clock::now().time_since_epoch().count();
        if (const std::optional<int64_t> held = _commitFaults.Pass()) {
            Log::Error("[Service] A group of transactions failed to commit: {}{}", failure, HeldBackNote(*held));
        }
        _failure = failure;
    }

    // With the group mutex held, on the syncer, at the first sync that failed. A failed sync may have lost what it
    // was to write (the system marks the pages written all the same, and the next sync succeeds without them), and a
    // start reads the log only up to the first frame that is missing: so neither the groups that it covered nor any
    // committed after them can be told kept, and they are readable in the meantime. The store takes no more writes
    // and answers no more reads until it is opened again, which reads what the disk holds.
    void NoteSyncFault(const std::string& failure, int64_t firstGroup) {
        NoteFailure(failure);
        _firstUnsyncedGroup = firstGroup;
        {
            std::lock_guard damage(_damageMutex);
            _syncFault = fmt::format(
                "the database's log could not be synced ({}): what was committed since may not be kept, and the "
                "store takes no more writes until the service is started again",
                failure);
        }
        _faulted = true;
        Log::Error("[Service] {}", SyncFault());
    }

    std::string SyncFault() {
        std::lock_guard lock(_damageMutex);
        return _syncFault;
    }

    // With the group mutex held: whether a group up to `last` may not be kept, its sync or one before it having
    // failed.
    bool MayBeLost(int64_t last) const { return _firstUnsyncedGroup != 0 && last >= _firstUnsyncedGroup; }

    // The caller's note of what its answer waits for, when it keeps one and commits are durable only once synced.
    DurabilityAwaited* Deferring() const {
        return _sync == SyncMode::Full ? DurabilityAwaited::OnThisThread() : nullptr;
    }

    // With the group mutex held, by a waiter of the group once it has ended: whether it failed as `failures` tell.
    static bool HearFailure(std::map<int64_t, int>& failures, int64_t group) {
        const auto failed = failures.find(group);
        if (failed == failures.end()) return false;
        if (--failed->second == 0) failures.erase(failed);
        return true;
    }

    // With the group mutex held, by a waiter of the outer transaction once its group has ended: whether SQLite gave
    // it up. An outer given up is forgotten once all of its waiters have heard, as failed groups are.
    bool HearLoss(int64_t outer) {
        const auto lost = _lostOuters.find(outer);
        if (lost == _lostOuters.end()) return false;
        if (--lost->second == 0) _lostOuters.erase(lost);
        return true;
    }

    // With the writer held. SQLite gives up the whole outer transaction by itself when a statement meets a full disk,
    // an I/O error or no memory; the savepoints released into it are lost, and their waiters must hear so.
    void NoteIfAbandoned() {
        if (!_outerOpen || _writer.InTransaction()) return;
        _outerOpen = false;
        if (const std::optional<int64_t> held = _abandonedLine.Pass()) {
            Log::Error("[Service] The database gave up a transaction; the calls that waited for it are refused{}",
                       HeldBackNote(*held));
        }
        std::lock_guard lock(_groupMutex);
        if (_waitingInOuter > 0) _lostOuters.emplace(_outer, std::exchange(_waitingInOuter, 0));
    }

    // With the writer held. Answers why the open transaction failed to commit, or nothing (also when SQLite had given
    // it up, which its waiters learn from `_lostOuters`).
    std::string CommitOpenTransaction() {
        NoteIfAbandoned();
        if (!_writer.InTransaction()) return "";
        _outerOpen = false;
        try {
            // Written into a file that is no longer the folder's, the group would be lost at the next start; into a
            // damaged one, with the file when the operator restores the backup, and it may spread the damage.
            if (std::string fault = FaultWithWriter(); !fault.empty()) throw StoreError(fault);
            _writer.Run("COMMIT");
            return "";
        } catch (const StoreError& fault) {
            try {
                if (_writer.InTransaction()) _writer.Run("ROLLBACK");
            } catch (const StoreError&) {
            }
            return fault.what();
        }
    }

    // On the committer, with the writer held. A log that readers keep from starting again grows past the mark, and
    // is moved again only once as much again has been added.
    void OnLogGrown(int pages) {
        _logPages = pages;
        if (pages < _pagesAtCheckpoint) _pagesAtCheckpoint = 0;  // the log started again
        if (pages - _pagesAtCheckpoint < kCheckpointPages) return;
        _pagesAtCheckpoint = pages;
        {
            std::lock_guard lock(_checkpointMutex);
            _checkpointDue = true;
        }
        _checkpointWanted.notify_one();
    }

    // On the committer, with the writer held and no transaction open. The checkpointer has moved most of the log
    // already, so what is left to copy (and sync) here is what the last groups added.
    void RestartLogWhenLong() {
        if (_logPages < _restartAt) {
            if (_logPages < kRestartPages) _restartAt = kRestartPages;  // it started again
            return;
        }
        if (_checkpointing && _logPages < 4 * kRestartPages) return;
        _restartAt = _logPages + 10 * kCheckpointPages;  // tried again only once the log has grown some more
        try {
            _writer.Checkpoint();
        } catch (const StoreError& fault) {
            Log::Warning("[Service] The database's log could not be moved into it: {}", fault.what());
        }
    }

    // A passive checkpoint waits for nobody; what readers still use stays in the log for the next one.
    void MoveLogIntoDatabase() {
        std::unique_lock lock(_checkpointMutex);
        for (;;) {
            _checkpointWanted.wait(lock, [&] { return _checkpointDue || _checkpointsEnd; });
            if (_checkpointsEnd) return;
            _checkpointDue = false;
            _checkpointing = true;
            lock.unlock();
            try {
                // Into a file that is no longer the store's, the log's pages would mix with another database's.
                if (Fault().empty()) _checkpoints.Checkpoint();
            } catch (const StoreError& fault) {
                Log::Warning("[Service] The database's log could not be moved into it: {}", fault.what());
            }
            lock.lock();
            _checkpointing = _checkpointDue;  // a move asked for meanwhile follows at once
        }
    }

    // From any connection's thread: the first damage is logged once and kept, for the watch to tell.
    void NoteDamage(const std::string& finding) {
        std::lock_guard lock(_damageMutex);
        if (!_damage.empty()) return;
        _damage = DamagedDatabase(_path, finding);
        if (_serving) Log::Error("[Service] {}", _damage);
    }

    std::string Damage() {
        std::lock_guard lock(_damageMutex);
        return _damage;
    }

    // The structure check, the pragmas and the tables, before the store serves.
    void Prepare() {
        {
            // First, and on a read-only connection of its own: a file refused as damaged or as no database is left as
            // it was found, for the operator to restore or to examine (the switch to the write-ahead log alone
            // rewrites the first page of a database that kept a rollback journal, and the writer's close would move
            // a log left by a crash into it). The check's pages then leave the writer's cache to the players'.
            SqliteConnection check(_path, true);
            check.WatchDamage([this](const std::string& finding) { NoteDamage(finding); });
            CheckDatabaseAtStart(check, _path);
        }
        _writer.Execute("PRAGMA journal_mode = WAL");
        // A commit writes the log without syncing it; with `Full` the committer syncs it once the writer is free
        // (SyncLog). A checkpoint syncs the log before it copies and the database after.
        _writer.Execute("PRAGMA synchronous = NORMAL");
        _writer.Execute("PRAGMA foreign_keys = OFF");
        _writer.Execute(kWriterCache);
        // What a savepoint must be able to roll back is kept in memory, not written to a file beside the database.
        _writer.Execute("PRAGMA temp_store = MEMORY");
        _writer.Execute(kSqliteSchema);
        _checkpoints.Execute("PRAGMA synchronous = NORMAL");
    }

    // Syncs the write-ahead log, which holds every committed transaction that no checkpoint has moved into the
    // database yet (a checkpoint syncs what it moves). Answers why it failed, or nothing.
    std::string SyncLog() {
        if (_log < 0) _log = open((_path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
        if (_log < 0) return std::string("cannot open the database's log: ") + std::strerror(errno);
        if (fdatasync(_log) != 0) return std::string("cannot sync the database's log: ") + std::strerror(errno);
        return "";
    }

    std::string _path;
    SyncMode _sync;
    int _logPages = 0;               // as the last commit left it; the committer's
    int _restartAt = kRestartPages;  // the committer's
    int _pagesAtCheckpoint = 0;      // the log's size when the last checkpoint was asked for; the committer's
    int _log = -1;                   // only the syncer uses it
    // Noted once the store has opened them; destroyed after every connection, since it holds the database open.
    std::optional<DatabaseFiles> _files;
    std::atomic<bool> _faulted = false;  // a fault was found: no more writes
    std::mutex _writerMutex;
    SqliteConnection _writer;
    int64_t _outer = 0;       // counts the outer transactions begun; the writer's
    bool _outerOpen = false;  // one was begun and neither committed nor given up; the writer's

    std::mutex _groupMutex;
    std::condition_variable _groupChanged;
    int64_t _openGroup = 1;
    int64_t _committedGroup = 0;  // the last group whose commit ended, done or failed
    int64_t _endedGroup = 0;      // synced (with `Full`), or failed
    int64_t _visibleGroup = 0;    // the last group whose commit began
    // Groups that failed to commit, each with its waiters that have yet to hear so. A full disk fails every group as
    // calls arrive, so a group is forgotten once all of its waiters have heard.
    std::map<int64_t, int> _failedGroups;
    // Groups committed whose sync failed, each with its waiters in `Commit` that have yet to hear so.
    std::map<int64_t, int> _unsyncedGroups;
    // The first group of the first sync that failed: from it on, none is told kept.
    int64_t _firstUnsyncedGroup = 0;
    // Committed groups that wait for the syncer, in order, each with the waiters that wait in `Commit` for its sync.
    struct Unsynced {
        int64_t group = 0;
        int waiters = 0;
        bool committed = false;  // else it failed, and only ends in its turn
    };
    std::vector<Unsynced> _unsynced;
    // The answers that wait for a sync, by the last group that they wait for: whom to tell.
    std::multimap<int64_t, std::function<void(bool)>> _whenDurable;
    int _deferredInOpenGroup = 0;  // waiters of the open group that hear of its sync later
    std::condition_variable _syncWanted;
    bool _syncsEnd = false;
    // Outer transactions that SQLite gave up, each with its waiters that have yet to hear so.
    std::map<int64_t, int> _lostOuters;
    int _waitingInOpenGroup = 0;
    int _waitingInOuter = 0;  // waiters of the open outer transaction
    bool _stopping = false;
    std::string _failure;
    // When a group last committed, and last failed, on the steady clock.
    std::atomic<Clock::rep> _committedAt = 0;
    std::atomic<Clock::rep> _failedAt = 0;
    LogThrottle _commitFaults;
    LogThrottle _abandonedLine;
    std::thread _committer;
    std::thread _syncer;

    SqliteConnection _checkpoints;  // only the checkpointer uses it
    std::mutex _checkpointMutex;
    std::condition_variable _checkpointWanted;
    bool _checkpointDue = false;
    std::atomic<bool> _checkpointing = false;  // a move is under way or follows at once
    bool _checkpointsEnd = false;
    std::thread _checkpointer;

    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _readers;

    std::atomic<bool> _serving = false;  // the store opened; damage found before is the start's to tell
    std::mutex _damageMutex;
    std::string _damage;
    std::string _syncFault;  // a sync of the log failed: kept until the store is opened again
};

WriteTransaction::WriteTransaction(SqliteStore& store, SqliteConnection& connection,
                                   std::unique_lock<std::mutex> writer)
    : SqliteQueries(connection, true), _store(store), _writer(std::move(writer)) {}

WriteTransaction::~WriteTransaction() {
    if (!_writer.owns_lock()) return;
    try {
        if (_db.InTransaction()) {
            _db.Run("ROLLBACK TO work");
            _db.Run("RELEASE work");
        }
    } catch (const StoreError& fault) {
        Log::Error("[Service] A transaction could not be rolled back: {}", fault.what());
    }
}

void WriteTransaction::Commit() {
    if (!_writer.owns_lock()) throw StoreError("the transaction has ended");
    _db.Run("RELEASE work");
    _store.AwaitGroupCommit(_writer);
}

ReadTransaction::ReadTransaction(SqliteStore& store, std::unique_ptr<SqliteConnection> connection)
    : SqliteQueries(*connection, false), _store(store), _connection(std::move(connection)) {}

ReadTransaction::~ReadTransaction() { _store.ReturnReader(std::move(_connection)); }

void ReadTransaction::Commit() { _store.AwaitVisibleDurable(); }

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, SyncMode sync) {
    return std::make_unique<SqliteStore>(path, sync);
}

// Declared by the tests, which show that a failure is forgotten once all of its callers have heard.
size_t FailuresUnheard(Store& store) {
    auto* sqlite = dynamic_cast<SqliteStore*>(&store);
    return sqlite ? sqlite->UnheardFailures() : 0;
}

}  // namespace qv::service
