#include "service/accounts/account_codes.h"

#include "store_fixture.h"

namespace qv::test {
namespace {

using namespace service;
using AccountCodesTest = StoreTest;

constexpr int64_t kStart = 1'800'000'000'000;

void Save(Store& store, const std::string& playerId, const AccountCode& code, int64_t nowMs) {
    auto tx = store.Begin();
    SaveAccountCode(*tx, kPasswordResets, playerId, code, Json::Object({{"email", "a@b.org"}}), nowMs);
    tx->Commit();
}

std::optional<Json> Take(Store& store, const std::string& playerId, const std::string& code, int64_t nowMs) {
    auto tx = store.Begin();
    std::optional<Json> row = TakeAccountCode(*tx, kPasswordResets, playerId, "a@b.org", code, nowMs);
    tx->Commit();
    return row;
}

TEST_F(AccountCodesTest, ACodeWorksOnceWithinItsHourAndAFewWrongTriesUseItUp) {
    const AccountCode code = NewAccountCode();
    ASSERT_EQ(code.code.size(), 8u);
    EXPECT_TRUE(std::all_of(code.code.begin(), code.code.end(), [](char c) { return c >= '0' && c <= '9'; }));
    const std::string wrong = code.code == "00000000" ? "00000001" : "00000000";

    Save(*store, "P1", code, kStart);
    EXPECT_FALSE(Take(*store, "P1", wrong, kStart));
    EXPECT_TRUE(Take(*store, "P1", code.code, kStart + 1));
    EXPECT_FALSE(Take(*store, "P1", code.code, kStart + 2)) << "used";

    Save(*store, "P1", code, kStart);
    EXPECT_FALSE(Take(*store, "P1", code.code, kStart + kAccountCodeLifetimeMs)) << "expired";

    Save(*store, "P1", code, kStart);
    for (int i = 0; i < kAccountCodeTries; ++i) EXPECT_FALSE(Take(*store, "P1", wrong, kStart));
    EXPECT_FALSE(Take(*store, "P1", code.code, kStart)) << "tried too often";
}

TEST_F(AccountCodesTest, ExpiredCodesAreDeletedAndGoodOnesKept) {
    Save(*store, "P1", NewAccountCode(), kStart);
    Save(*store, "P2", NewAccountCode(), kStart + kAccountCodeLifetimeMs);
    EXPECT_EQ(DeleteExpiredAccountCodes(*store, kStart + kAccountCodeLifetimeMs), 1);
    EXPECT_FALSE(store->BeginRead()->FindRow(kPasswordResets, "P1"));
    EXPECT_TRUE(store->BeginRead()->FindRow(kPasswordResets, "P2"));
}

}  // namespace
}  // namespace qv::test
