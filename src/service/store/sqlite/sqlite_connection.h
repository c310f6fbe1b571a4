// One SQLite connection with its prepared statements kept for reuse.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::service {

class SqliteConnection;

class SqliteStatement {
public:
    SqliteStatement(const SqliteConnection& owner, sqlite3_stmt* statement) : _owner(&owner), _statement(statement) {}

    SqliteStatement& Bind(std::string_view text);
    SqliteStatement& Bind(int64_t value);
    SqliteStatement& BindNull();
    // True while there is a row to read; throws StoreError when the step failed.
    bool Step();
    // Steps to the end.
    void Run();
    // Lets go of the rows not read, so that the transaction holds no statement open.
    void Reset();
    std::string Text(int column) const;
    int64_t Integer(int column) const;
    bool IsNull(int column) const;

private:
    friend class SqliteConnection;
    const SqliteConnection* _owner;
    sqlite3_stmt* _statement;
    int _nextParameter = 1;
};

class SqliteConnection {
public:
    // Throws StoreError.
    SqliteConnection(const std::string& path, bool readOnly);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Reset and with nothing bound. `sql` is a literal: statements are kept by its address.
    SqliteStatement& Prepare(const char* sql);
    // One statement without values, prepared once (a transaction's BEGIN, SAVEPOINT, COMMIT, ...).
    void Run(const char* sql) { Prepare(sql).Run(); }
    // Any number of statements, parsed each time.
    void Execute(const std::string& sql);
    // Called after each commit with the number of pages in the write-ahead log, in place of SQLite's own
    // checkpoints. The call runs on the committing thread, with the connection held.
    void WatchLog(std::function<void(int pages)> watcher);
    // Moves what it can of the log into the database without waiting for readers or writers (a passive
    // checkpoint); answers the log's pages that are left to move. Throws StoreError.
    int64_t Checkpoint();
    // True while the connection is inside a transaction.
    bool InTransaction() const;
    int64_t ChangedRows() const;
    // SQLite's quick check of the file's structure, given up after `budget`: its first finding ("ok" when it found
    // nothing), or nothing when it ran out of time. Throws StoreError.
    std::optional<std::string> QuickCheck(std::chrono::milliseconds budget);
    // The connection moves no log into the database when it closes, as the last one to close otherwise does.
    void KeepLogAtClose();
    // Called with SQLite's message whenever a statement finds the file damaged, before the StoreError is thrown.
    void WatchDamage(std::function<void(const std::string&)> watcher) { _damageWatcher = std::move(watcher); }

private:
    friend class SqliteStatement;
    // Throws StoreConflict or StoreError with SQLite's last message, after telling the damage watcher of damage.
    [[noreturn]] void Fail(std::string_view what) const;

    sqlite3* _db = nullptr;
    std::function<void(const std::string&)> _damageWatcher;
    std::map<const char*, std::unique_ptr<SqliteStatement>> _statements;
    std::function<void(int)> _logWatcher;
};

}  // namespace qv::service
