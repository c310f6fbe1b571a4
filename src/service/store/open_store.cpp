#include <filesystem>

#include "service/store/postgres/postgres_store.h"
#include "service/store/sqlite/sqlite_store.h"
#include "service/store/store.h"

namespace qv::service {

std::unique_ptr<Store> OpenStore(const StoreSettings& settings) {
    if (settings.databaseUrl.starts_with("postgresql://") || settings.databaseUrl.starts_with("postgres://")) {
        return OpenPostgresStore(settings.databaseUrl);
    }
    if (!settings.databaseUrl.empty()) throw StoreError("the database must be a postgresql:// address");
    std::error_code error;
    std::filesystem::create_directories(settings.dataDir, error);
    if (error) throw StoreError("the data folder " + settings.dataDir + " cannot be made: " + error.message());
    return OpenSqliteStore((std::filesystem::path(settings.dataDir) / "quorvane.db").string(), settings.sync);
}

}  // namespace qv::service
