// The store in one SQLite file: WAL, a single writer whose transactions commit in groups, readers beside it.
#pragma once

#include <memory>
#include <string>

#include "service/store/store.h"

namespace qv::service {

// Creates the file and its tables when they are missing. Throws StoreError.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, SyncMode sync = SyncMode::Normal);

}  // namespace qv::service
