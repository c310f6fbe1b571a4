#include "service/store/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "service/store/store.h"

namespace qv::service {

namespace {

// A file whose pages do not hold together, or that is no database at all.
bool IsDamage(int code) { return code == SQLITE_CORRUPT || code == SQLITE_NOTADB; }

}  // namespace

void SqliteConnection::Fail(std::string_view what) const {
    const int code = sqlite3_extended_errcode(_db) & 0xff;
    const std::string message = std::string(what) + ": " + sqlite3_errmsg(_db);
    if (IsDamage(code) && _damageWatcher) _damageWatcher(message);
    if (code == SQLITE_CONSTRAINT || code == SQLITE_BUSY) throw StoreConflict(message);
    throw StoreError(message);
}

SqliteStatement& SqliteStatement::Bind(std::string_view text) {
    // Refused as PostgreSQL's store refuses it, so that the two keep the same keys.
    if (text.find('\0') != std::string_view::npos) throw StoreValueRefused("a text value holds a NUL byte");
    if (sqlite3_bind_text(_statement, _nextParameter++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        _owner->Fail("binding a value");
    }
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int64_t value) {
    if (sqlite3_bind_int64(_statement, _nextParameter++, value) != SQLITE_OK) _owner->Fail("binding a value");
    return *this;
}

SqliteStatement& SqliteStatement::BindNull() {
    if (sqlite3_bind_null(_statement, _nextParameter++) != SQLITE_OK) _owner->Fail("binding a value");
    return *this;
}

bool SqliteStatement::Step() {
    const int result = sqlite3_step(_statement);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    _owner->Fail(sqlite3_sql(_statement));
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

void SqliteStatement::Reset() { sqlite3_reset(_statement); }

std::string SqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    return text ? std::string(text, sqlite3_column_bytes(_statement, column)) : std::string();
}

int64_t SqliteStatement::Integer(int column) const { return sqlite3_column_int64(_statement, column); }

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }

SqliteConnection::SqliteConnection(const std::string& path, bool readOnly) {
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        const std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        throw StoreError("the database " + path + " cannot be opened: " + message);
    }
    sqlite3_busy_timeout(_db, 10'000);
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, statement] : _statements) sqlite3_finalize(statement->_statement);
    sqlite3_close(_db);
}

SqliteStatement& SqliteConnection::Prepare(const char* sql) {
    auto found = _statements.find(sql);
    if (found == _statements.end()) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            Fail(sql);
        }
        found = _statements.emplace(sql, std::make_unique<SqliteStatement>(*this, statement)).first;
    }
    SqliteStatement& statement = *found->second;
    sqlite3_reset(statement._statement);
    sqlite3_clear_bindings(statement._statement);
    statement._nextParameter = 1;
    return statement;
}

void SqliteConnection::Execute(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        sqlite3_free(error);
        Fail(sql);
    }
}

void SqliteConnection::WatchLog(std::function<void(int pages)> watcher) {
    _logWatcher = std::move(watcher);
    sqlite3_wal_hook(
        _db,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<SqliteConnection*>(self)->_logWatcher(pages);
            return SQLITE_OK;
        },
        this);
}

int64_t SqliteConnection::Checkpoint() {
    int logPages = 0;
    int movedPages = 0;
    if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &movedPages) != SQLITE_OK) {
        Fail("a checkpoint");
    }
    return logPages - movedPages;
}

std::optional<std::string> SqliteConnection::QuickCheck(std::chrono::milliseconds budget) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool interrupted = false;
    std::thread timer([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, budget, [&] { return done; })) {
            interrupted = true;
            sqlite3_interrupt(_db);
        }
    });
    const auto stop = [&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_all();
        timer.join();
    };
    sqlite3_stmt* statement = nullptr;
    int result = sqlite3_prepare_v2(_db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (result == SQLITE_OK) result = sqlite3_step(statement);
    std::optional<std::string> finding;
    if (result == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        finding = text ? text : "";
    }
    stop();
    const int code = sqlite3_errcode(_db) & 0xff;
    const std::string message = std::string("PRAGMA quick_check: ") + sqlite3_errmsg(_db);
    sqlite3_finalize(statement);
    if (result == SQLITE_ROW || (interrupted && code == SQLITE_INTERRUPT)) return finding;
    if (IsDamage(code) && _damageWatcher) _damageWatcher(message);
    throw StoreError(message);
}

void SqliteConnection::KeepLogAtClose() { sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

int64_t SqliteConnection::ChangedRows() const { return sqlite3_changes64(_db); }

}  // namespace qv::service
