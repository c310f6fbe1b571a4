/*
 * Defines the PostgreSQL store's opener so that it throws StoreError for any URL.
 */
#include "service/store/postgres/postgres_store.h"

namespace qv::service {

std::unique_ptr<Store> OpenPostgresStore(const std::string&) {
    throw StoreError("this build of the service has no PostgreSQL storage");
}

}  // namespace qv::service
