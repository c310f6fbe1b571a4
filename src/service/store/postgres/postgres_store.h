// The store on PostgreSQL, for more than one service on one database.
#pragma once

#include <memory>
#include <string>

#include "service/store/store.h"

namespace qv::service {

// `url` is a libpq connection URI ("postgresql://user@host/db?host=/socket/dir"). Throws StoreError.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

}  // namespace qv::service
