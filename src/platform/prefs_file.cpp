#include "platform/prefs_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>

#include "base/format.h"
#include "base/hash.h"
#include "platform/packed_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The smallest page that SQLite writes; a shorter file lost its header.
constexpr off_t kSmallestDatabase = 512;
// A text that would not fit in one page of the file is packed.
constexpr size_t kPackedFrom = 4096;

// The parts that a value's checksum covers: the key, the value's type and its text.
template <class Sum>
auto SumOf(std::string_view key, const PrefsFile::Value& value, Sum sum) {
    return std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            constexpr std::string_view kEnd{"\0", 1};
            if constexpr (std::is_same_v<T, int>) return sum({key, kEnd, "i", std::to_string(held)});
            if constexpr (std::is_same_v<T, float>) return sum({key, kEnd, "f", fmt::format("{}", held)});
            if constexpr (std::is_same_v<T, std::string>) return sum({key, kEnd, "s", held});
        },
        value);
}

int64_t ChecksumOf(std::string_view key, const PrefsFile::Value& value) {
    return std::bit_cast<int64_t>(SumOf(key, value, Checksum64));
}

// What files written before Checksum64 hold: the first eight bytes of a SHA-256 digest.
int64_t OldChecksumOf(std::string_view key, const PrefsFile::Value& value) {
    const std::array<uint8_t, 32> digest =
        SumOf(key, value, [](std::initializer_list<std::string_view> parts) { return Sha256(parts); });
    int64_t sum = 0;
    std::memcpy(&sum, digest.data(), sizeof sum);
    return sum;
}

// Eight bytes, lowest first.
std::array<uint8_t, 8> SumBytes(int64_t sum) {
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(sum) >> (8 * i));
    return bytes;
}

std::optional<off_t> SizeOf(const std::string& path) {
    struct stat status{};
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_size;
}

// A file that exists but is too short to hold a database, with no write-ahead log to finish it, was cut.
bool WasCut(const std::string& path) {
    const std::optional<off_t> size = SizeOf(path);
    return size && *size < kSmallestDatabase && SizeOf(path + "-wal").value_or(0) == 0;
}

}  // namespace

void SyncFolderOf(const std::string& path) {
    const int folder = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    fsync(folder);
    close(folder);
}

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
    void BindPacked(int index, const std::string& packed) const {
        sqlite3_bind_blob64(_handle, index, packed.data(), packed.size(), SQLITE_STATIC);
    }
    void BindSum(int index, int64_t sum) const {
        const std::array<uint8_t, 8> bytes = SumBytes(sum);
        sqlite3_bind_blob(_handle, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }

    std::string Text(int column) const {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_handle, column));
        return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(_handle, column))) : "";
    }

    // A blob is a packed text; one that does not unpack is taken as its bytes stand, which its checksum refuses. No
    // text is longer than the file could hold plain, so a blob that would unpack to more is damaged or forged, and is
    // never unpacked.
    Value Column(int column) const {
        switch (sqlite3_column_type(_handle, column)) {
            case SQLITE_INTEGER: return sqlite3_column_int(_handle, column);
            case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(_handle, column));
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_handle, column));
                const std::string_view packed(bytes, static_cast<size_t>(sqlite3_column_bytes(_handle, column)));
                const int longest = sqlite3_limit(_file._database.get(), SQLITE_LIMIT_LENGTH, -1);
                std::optional<std::string> text = UnpackText(packed, static_cast<size_t>(longest));
                return text ? std::move(*text) : std::string(packed);
            }
            default: return Text(column);
        }
    }

    // The checksum beside a value is eight bytes of Checksum64; in files written before it, an integer from SHA-256;
    // in files older still, nothing, and their values are taken as they read.
    bool SumHolds(int column, std::string_view key, const Value& value) const {
        switch (sqlite3_column_type(_handle, column)) {
            case SQLITE_NULL: return true;
            case SQLITE_INTEGER: return sqlite3_column_int64(_handle, column) == OldChecksumOf(key, value);
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(_handle, column));
                const std::array<uint8_t, 8> expected = SumBytes(ChecksumOf(key, value));
                return sqlite3_column_bytes(_handle, column) == 8 &&
                       std::equal(expected.begin(), expected.end(), bytes);
            }
            default: return false;
        }
    }

private:
    const PrefsFile& _file;
    sqlite3_stmt* _handle = nullptr;
};

PrefsFile::PrefsFile(const std::string& path, Durability durability, Opening opening) : _durability(durability) {
    if (WasCut(path)) throw Error("the file is cut short", true);
    // Made here so that it is its owner's only; SQLite gives the journal the same permissions.
    if (const int file = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600); file >= 0) close(file);
    sqlite3* database = nullptr;
    const int status = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    _database.reset(database, sqlite3_close);
    Check(status);
    // The log is moved into the file whenever it passes 256 pages (a megabyte) and then cut back, so that it stays
    // small and a kill leaves little in it. The cache holds a large save's whole commit, so that no page is written to
    // the log twice; its memory is given back after each commit.
    Execute("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 256;"
            "PRAGMA journal_size_limit = 1048576; PRAGMA secure_delete = ON; PRAGMA cache_size = -32768;"
            "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value, sum INTEGER)");
    Execute(durability == Durability::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    if (opening == Opening::Whole) {
        const Statement pages(*this, "PRAGMA quick_check");
        if (!pages.NextRow() || pages.Text(0) != "ok") throw Error("the file is damaged", true);
        sqlite3_db_release_memory(database);
    }
    AddChecksumColumn();
}

// Files written before values had checksums lack the column.
void PrefsFile::AddChecksumColumn() const {
    const Statement columns(*this, "SELECT 1 FROM pragma_table_info('prefs') WHERE name = 'sum'");
    if (!columns.NextRow()) Execute("ALTER TABLE prefs ADD COLUMN sum INTEGER");
}

PrefsFile::Values PrefsFile::ReadAll() const { return Read().values; }

PrefsFile::Contents PrefsFile::Read() const {
    Contents contents;
    const Statement rows(*this, "SELECT key, value, sum FROM prefs");
    while (rows.NextRow()) {
        std::string key = rows.Text(0);
        Value value = rows.Column(1);
        Values& into = rows.SumHolds(2, key, value) ? contents.values : contents.damaged;
        into[std::move(key)] = std::move(value);
    }
    sqlite3_db_release_memory(_database.get());
    return contents;
}

std::optional<PrefsFile::Value> PrefsFile::ReadValue(const std::string& key) const {
    const Statement row(*this, "SELECT value, sum FROM prefs WHERE key = ?");
    row.Bind(1, key);
    if (!row.NextRow()) return std::nullopt;
    Value value = row.Column(0);
    if (!row.SumHolds(1, key, value)) return std::nullopt;
    return value;
}

PrefsFile::Prepared PrefsFile::Prepare(const Changes& changes) {
    Prepared prepared;
    for (const auto& [key, value] : changes) {
        if (!value) continue;
        Stored& stored = prepared.emplace_back(Stored{.sum = ChecksumOf(key, *value)});
        const std::string* text = std::get_if<std::string>(&*value);
        if (text && text->size() >= kPackedFrom) stored.packed = PackText(*text);
    }
    return prepared;
}

void PrefsFile::Commit(const Changes& changes, const Prepared& prepared) const {
    Execute("BEGIN IMMEDIATE");
    try {
        const Statement write(*this, "INSERT OR REPLACE INTO prefs (key, value, sum) VALUES (?, ?, ?)");
        const Statement erase(*this, "DELETE FROM prefs WHERE key = ?");
        auto stored = prepared.begin();
        for (const auto& [key, value] : changes) {
            const Statement& statement = value ? write : erase;
            statement.Bind(1, key);
            if (value) {
                if (stored == prepared.end()) throw Error("a change without its checksum", false);
                if (stored->packed) {
                    write.BindPacked(2, *stored->packed);
                } else {
                    std::visit([&](const auto& held) { write.Bind(2, held); }, *value);
                }
                write.BindSum(3, stored++->sum);
            }
            statement.Run();
        }
        Execute("COMMIT");
    } catch (const Error&) {
        sqlite3_exec(_database.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Into the file at once, so that the file alone holds every save and the log stays empty. A checkpoint that cannot
    // finish (a full disk, say) leaves the commit safe in the log until the next one.
    if (_durability == Durability::Full) {
        sqlite3_wal_checkpoint_v2(_database.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    sqlite3_db_release_memory(_database.get());
}

void PrefsFile::CopyTo(const std::string& path) const {
    const std::string partial = path + ".partial";
    fs::remove(partial);
    if (const int file = open(partial.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600); file >= 0) {
        close(file);
    }
    PrefsFile copy;
    sqlite3* database = nullptr;
    const int status =
        sqlite3_open_v2(partial.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    copy._database.reset(database, sqlite3_close);
    copy.Check(status);
    sqlite3_backup* backup = sqlite3_backup_init(database, "main", _database.get(), "main");
    if (!backup) copy.Check(sqlite3_errcode(database));
    sqlite3_backup_step(backup, -1);
    copy.Check(sqlite3_backup_finish(backup));
    copy._database.reset();
    // The copy is whole on the disk before it takes the old one's name.
    if (const int file = open(partial.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW); file >= 0) {
        fsync(file);
        close(file);
    }
    // The file replaced may have left commits in its log (a lightly durable file after a kill), which the copy would
    // otherwise read over its own pages when it is next opened. The log is put aside while the copy takes the name,
    // and back if it cannot.
    const std::string log = path + "-wal", asideLog = partial + "-wal.replaced";
    std::error_code error;
    fs::remove(asideLog, error);
    if (fs::exists(log)) {
        fs::rename(log, asideLog, error);
        if (error) throw Error(error.message(), false);
    }
    fs::rename(partial, path, error);
    if (error) {
        std::error_code restored;
        if (fs::exists(asideLog)) fs::rename(asideLog, log, restored);
        throw Error(error.message(), false);
    }
    fs::remove(asideLog, error);
    SyncFolderOf(path);
}

PrefsFile::Values PrefsFile::Salvage(const std::string& path) {
    // Read from a copy, so that the damaged file is kept exactly as it was found.
    const std::string scratch = path + ".salvage";
    std::error_code error;
    for (const char* part : {"", "-wal"}) {
        fs::remove(scratch + part, error);
        if (fs::exists(path + part)) fs::copy_file(path + part, scratch + part, error);
    }
    Values found;
    try {
        PrefsFile file;
        sqlite3* database = nullptr;
        const int status =
            sqlite3_open_v2(scratch.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        file._database.reset(database, sqlite3_close);
        file.Check(status);
        sqlite3_exec(database, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        // Files written before values had checksums lack the column.
        const char* sum = sqlite3_table_column_metadata(database, nullptr, "prefs", "sum", nullptr, nullptr, nullptr,
                                                        nullptr, nullptr) == SQLITE_OK
                              ? "sum"
                              : "NULL";
        for (const char* order : {"key", "key DESC", "rowid", "rowid DESC"}) {
            try {
                const std::string sql = fmt::format("SELECT key, value, {} FROM prefs ORDER BY {}", sum, order);
                const Statement rows(file, sql.c_str());
                while (rows.NextRow()) {
                    const std::string key = rows.Text(0);
                    const Value value = rows.Column(1);
                    if (rows.SumHolds(2, key, value)) found.emplace(key, value);
                }
            } catch (const Error&) {
                // What came before the damage is kept; the next order reads from the other side of it.
            }
        }
    } catch (const Error&) {
    }
    for (const char* part : {"", "-wal", "-journal"}) fs::remove(scratch + part, error);
    return found;
}

void PrefsFile::Check(int status) const {
    if (status == SQLITE_OK || status == SQLITE_ROW || status == SQLITE_DONE) return;
    throw Error(sqlite3_errstr(status), status == SQLITE_CORRUPT || status == SQLITE_NOTADB);
}

// As for a statement: ours are sound, so a plain error means that the file is no store that we can read (a header of a
// format that SQLite does not know, say), and it is set aside as any damaged file is.
void PrefsFile::Execute(const char* sql) const {
    const int status = sqlite3_exec(_database.get(), sql, nullptr, nullptr, nullptr);
    if (status == SQLITE_ERROR) throw Error(sqlite3_errmsg(_database.get()), true);
    Check(status);
}

}  // namespace qv
