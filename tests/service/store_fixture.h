// A store of the service in a scratch folder, with a player in it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "service/service_clock.h"
#include "service/store/store.h"
#include "support/temp_folder.h"

namespace qv::test {

class StoreTest : public testing::Test {
protected:
    StoreTest() : store(service::OpenStore({folder.Path(), ""})) {}

    // A new account, committed.
    std::string AddPlayer(const std::string& playerId = "P1") {
        auto tx = store->Begin();
        tx->InsertAccount({playerId, "", 0});
        tx->Commit();
        return playerId;
    }

    TempFolder folder;
    std::unique_ptr<service::Store> store;
};

}  // namespace qv::test
