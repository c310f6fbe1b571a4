#include <filesystem>

#include "service/store/postgres/postgres_store.h"
#include "service/store/sqlite/database_files.h"
#include "service/store/sqlite/sqlite_store.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

bool IsPostgresUrl(const std::string& url) {
    return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

}  // namespace

std::string StoreSettingsFault(const StoreSettings& settings) {
    if (settings.databaseUrl.empty() || IsPostgresUrl(settings.databaseUrl)) return "";
    return "the database must be a postgresql:// address";
}

std::unique_ptr<Store> OpenStore(const StoreSettings& settings) {
    if (IsPostgresUrl(settings.databaseUrl)) return OpenPostgresStore(settings.databaseUrl);
    if (const std::string fault = StoreSettingsFault(settings); !fault.empty()) throw StoreError(fault);
    std::error_code error;
    std::filesystem::create_directories(settings.dataDir, error);
    if (error) throw StoreError("the data folder " + settings.dataDir + " cannot be made: " + error.message());
    const std::string database = (std::filesystem::path(settings.dataDir) / "quorvane.db").string();
    if (const std::string lost = LostDatabaseFault(database); !lost.empty()) throw StoreError(lost);
    return OpenSqliteStore(database, settings.sync);
}

}  // namespace qv::service
