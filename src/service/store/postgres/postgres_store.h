// The store on PostgreSQL, for more than one service on one database: a pool of connections, the player's lock as a
// row lock on the account, and the tables made on the first start.
#pragma once

#include <memory>
#include <string>

#include "service/store/store.h"

namespace qv::service {

// `url` is a libpq connection URI ("postgresql://user@host/db?host=/socket/dir"). Creates the tables when they are
// missing. Throws StoreError.
std::unique_ptr<Store> OpenPostgresStore(const std::string& url);

}  // namespace qv::service
