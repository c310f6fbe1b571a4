// A test of the store's contract, run once on each store: SQLite in a scratch folder, and PostgreSQL in a cluster of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "service/store/store.h"
#include "support/postgres_cluster.h"
#include "support/temp_folder.h"

namespace qv::test {

enum class StoreKind { Sqlite, Postgres };

class EveryStoreTest : public testing::TestWithParam<StoreKind> {
protected:
    EveryStoreTest() {
        if (GetParam() == StoreKind::Postgres) cluster.emplace();
        store = Open();
    }

    // Another service on the same database (SQLite's: the same file).
    std::unique_ptr<service::Store> Open() {
        return service::OpenStore({folder.Path(), cluster ? cluster->Url() : ""});
    }

    std::string AddPlayer(const std::string& playerId = "P1") {
        auto tx = store->Begin();
        tx->InsertAccount({playerId, "", 0});
        tx->Commit();
        return playerId;
    }

    TempFolder folder;
    std::optional<PostgresCluster> cluster;
    std::unique_ptr<service::Store> store;
};

inline std::string StoreKindName(const testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

#define QV_ON_EVERY_STORE(suite)                                                                                       \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(::qv::test::StoreKind::Sqlite, ::qv::test::StoreKind::Postgres), \
                             ::qv::test::StoreKindName)

}  // namespace qv::test
