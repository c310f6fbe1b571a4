#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "base/log.h"
#include "base/strings.h"
#include "service/store/postgres/postgres_store.h"
#include "service/store/postgres/url_password.h"
#include "service/store/sqlite/database_files.h"
#include "service/store/sqlite/sqlite_store.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

namespace fs = std::filesystem;

// The note of a data folder that served a PostgreSQL store, naming the database as the start line shows it: a start
// on SQLite there finds no database of its own, and must not take it for one that was lost.
constexpr const char* kPostgresNote = "postgresql_store";

bool IsPostgresUrl(const std::string& url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

// The note is the operator's help, not the store's: a folder that cannot take it still serves.
void NotePostgresStore(const StoreSettings& settings) {
    if (settings.dataDir.empty()) return;
    const std::optional<DatabaseAddress> address = ReadDatabaseAddress(settings.databaseUrl);
    std::ofstream note(fs::path(settings.dataDir) / kPostgresNote, std::ios::trunc);
    note << (address ? address->shown : std::string()) << '\n';
    if (!note.flush()) Log::Warning("[Service] The data folder {} cannot keep the note of its store", settings.dataDir);
}

// Why a start on SQLite refuses a folder that served a PostgreSQL store and holds no database of its own, or nothing.
std::string ServedPostgres(const fs::path& folder, const fs::path& database) {
    std::error_code error;
    if (fs::exists(database, error) || !fs::exists(folder / kPostgresNote, error)) return "";
    // A SQLite store's own traces beside it: the folder served both, and the SQLite database is the one lost.
    const std::string name = database.filename().string();
    for (const std::string& own : {name + "-wal", name + "-shm"}) {
        if (fs::exists(folder / own, error)) return "";
    }
    if (fs::exists(folder / (name + ".lock"), error) && fs::file_size(folder / (name + ".lock"), error) > 0) return "";
    std::ifstream note(folder / kPostgresNote);
    std::string shown;
    std::getline(note, shown);
    shown = Trim(shown);
    return fmt::format("the data folder {} served a PostgreSQL store{} and holds no SQLite database: to serve that "
                       "store, start with --database and its address; to start a SQLite store, start on a data "
                       "folder of its own (an empty one makes an empty store; moving the players' data between the "
                       "stores is told in the README)",
                       folder.string(), shown.empty() ? "" : fmt::format(" ({})", shown));
}

}  // namespace

std::string StoreSettingsFault(const StoreSettings& settings) {
    if (settings.databaseUrl.empty() || IsPostgresUrl(settings.databaseUrl)) return "";
    return "the database must be a postgresql:// address";
}

std::unique_ptr<Store> OpenStore(const StoreSettings& settings) {
    if (IsPostgresUrl(settings.databaseUrl)) {
        std::unique_ptr<Store> store = OpenPostgresStore(settings.databaseUrl);
        NotePostgresStore(settings);
        return store;
    }
    if (const std::string fault = StoreSettingsFault(settings); !fault.empty()) throw StoreError(fault);
    std::error_code error;
    fs::create_directories(settings.dataDir, error);
    if (error) throw StoreError("the data folder " + settings.dataDir + " cannot be made: " + error.message());
    const fs::path database = fs::path(settings.dataDir) / "quorvane.db";
    if (const std::string served = ServedPostgres(settings.dataDir, database); !served.empty()) {
        throw StoreError(served);
    }
    if (const std::string lost = LostDatabaseFault(database.string(), settings.folderTraces); !lost.empty()) {
        throw StoreError(lost);
    }
    return OpenSqliteStore(database.string(), settings.sync);
}

}  // namespace qv::service
