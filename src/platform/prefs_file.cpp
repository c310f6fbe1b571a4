#include "platform/prefs_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qv {

class PrefsFile::Statement {
public:
    Statement(const PrefsFile& file, const char* sql) : _file(file) {
        const int status = sqlite3_prepare_v2(file._database.get(), sql, -1, &_handle, nullptr);
        // Our statements are sound, so a plain error means the file holds some other table.
        if (status == SQLITE_ERROR) throw Error("the file is not a preference store", true);
        file.Check(status);
    }
    ~Statement() { sqlite3_finalize(_handle); }
    Statement(const Statement&) = delete;

    bool NextRow() const {
        const int status = sqlite3_step(_handle);
        _file.Check(status);
        return status == SQLITE_ROW;
    }

    void Run() const {
        NextRow();
        sqlite3_reset(_handle);
    }

    void Bind(int index, int value) const { sqlite3_bind_int(_handle, index, value); }
    void Bind(int index, float value) const { sqlite3_bind_double(_handle, index, value); }
    void Bind(int index, const std::string& value) const {
        sqlite3_bind_text64(_handle, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    }

    std::string Text(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_handle, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(_handle, column))) : "";
    }

    Value Column(int column) const {
        switch (sqlite3_column_type(_handle, column)) {
            case SQLITE_INTEGER: return sqlite3_column_int(_handle, column);
            case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(_handle, column));
            default: return Text(column);
        }
    }

private:
    const PrefsFile& _file;
    sqlite3_stmt* _handle = nullptr;
};

PrefsFile::PrefsFile(const std::string& path) {
    // Made here so that it is its owner's only; SQLite gives the journal the same permissions.
    if (const int file = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600); file >= 0) close(file);
    sqlite3* database = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr);
    _database.reset(database, sqlite3_close);
    Check(status);
    Execute("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
            "PRAGMA secure_delete = ON; CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value)");
    const Statement check(*this, "PRAGMA quick_check");
    if (!check.NextRow() || check.Text(0) != "ok") throw Error("the file is damaged", true);
}

PrefsFile::Values PrefsFile::ReadAll() const {
    Values values;
    const Statement rows(*this, "SELECT key, value FROM prefs");
    while (rows.NextRow()) values[rows.Text(0)] = rows.Column(1);
    return values;
}

void PrefsFile::Commit(const Changes& changes) const {
    Execute("BEGIN IMMEDIATE");
    try {
        const Statement write(*this, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)");
        const Statement erase(*this, "DELETE FROM prefs WHERE key = ?");
        for (const auto& [key, value] : changes) {
            const Statement& statement = value ? write : erase;
            statement.Bind(1, key);
            if (value) std::visit([&](const auto& held) { write.Bind(2, held); }, *value);
            statement.Run();
        }
        Execute("COMMIT");
    } catch (const Error&) {
        sqlite3_exec(_database.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void PrefsFile::Check(int status) const {
    if (status == SQLITE_OK || status == SQLITE_ROW || status == SQLITE_DONE) return;
    throw Error(sqlite3_errstr(status), status == SQLITE_CORRUPT || status == SQLITE_NOTADB);
}

void PrefsFile::Execute(const char* sql) const { Check(sqlite3_exec(_database.get(), sql, nullptr, nullptr, nullptr)); }

}  // namespace qv
