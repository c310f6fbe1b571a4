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

void Bind(Store& store, const std::string& playerId, const std::string& email, int64_t nowMs,
          const AccountCode& code = NewAccountCode()) {
    auto tx = store.Begin();
    SaveBindingCode(*tx, playerId, code, Json::Object({{"email", email}}), nowMs);
    tx->Commit();
}

std::vector<std::string> Keys(Store& store, const char* table) {
    std::vector<std::string> keys;
    for (const SharedRow& row : store.BeginRead()->ScanRows(table, "", "", 100)) keys.push_back(row.key);
    return keys;
}

// An address has one live confirmation code, the newest: another account's code for it ends, a code of the same
// account for another address stays that address's, and a deleted account leaves no note of its address behind.
TEST_F(AccountCodesTest, AnAddressHasOneLiveConfirmationCode) {
    Bind(*store, "P1", "a@b.org", kStart);
    Bind(*store, "P2", "c@d.org", kStart);
    Bind(*store, "P2", "a@b.org", kStart + 1);
    EXPECT_EQ(Keys(*store, kEmailBindings), std::vector<std::string>{"P2"}) << "P1's code for a@b.org ended";
    Bind(*store, "P3", "c@d.org", kStart + 2);
    EXPECT_EQ(Keys(*store, kEmailBindings), (std::vector<std::string>{"P2", "P3"}))
        << "P2's code is for a@b.org now, which P3's code for c@d.org leaves live";

    auto tx = store->Begin();
    DeleteAccountCodes(*tx, "P2");
    tx->Commit();
    EXPECT_EQ(Keys(*store, kEmailBindings), std::vector<std::string>{"P3"});
    EXPECT_EQ(Keys(*store, kBindingAddresses).size(), 1u) << "the note of a@b.org went with P2";
    EXPECT_EQ(DeleteExpiredAccountCodes(*store, kStart + 2 + kAccountCodeLifetimeMs), 2) << "P3's code and its note";
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty());
}

// Each try of a mail makes the code that it tells, good for an hour from then, in the row that the request kept for
// its address; a mail given up takes its code with it, and leaves a code that a later try made.
TEST_F(AccountCodesTest, ACodeIsMadeAsItsMailLeavesAndForgottenWhenItIsGivenUp) {
    const AccountCode kept = NewAccountCode();
    const int64_t triedMs = kStart + 40 * 60'000;
    const auto issue = [&](const std::string& email) {
        auto tx = store->Begin();
        std::optional<AccountCode> code = IssueMailedAccountCode(*tx, kPasswordResets, "P1", email, triedMs);
        tx->Commit();
        return code;
    };
    const auto forget = [&](const std::string& hash) {
        auto tx = store->Begin();
        ForgetUnsentAccountCode(*tx, kPasswordResets, "P1", hash);
        tx->Commit();
    };
    EXPECT_FALSE(issue("a@b.org")) << "no row";
    Save(*store, "P1", kept, kStart);
    EXPECT_FALSE(issue("other@b.org")) << "a row for another address";
    const std::optional<AccountCode> mailed = issue("a@b.org");
    ASSERT_TRUE(mailed);
    EXPECT_FALSE(Take(*store, "P1", kept.code, kStart + 1)) << "the code that the request kept was never told";

    Save(*store, "P1", kept, kStart);
    const std::optional<AccountCode> first = issue("a@b.org");
    const std::optional<AccountCode> later = issue("a@b.org");
    forget(first->hash);
    EXPECT_TRUE(store->BeginRead()->FindRow(kPasswordResets, "P1")) << "a later try's code stays";
    EXPECT_TRUE(Take(*store, "P1", later->code, triedMs + kAccountCodeLifetimeMs - 1)) << "an hour from its try";

    Save(*store, "P1", kept, kStart);
    forget(kept.hash);
    EXPECT_FALSE(store->BeginRead()->FindRow(kPasswordResets, "P1"));
    // A confirmation's code that a try made keeps its address's note as long, so a newer account's request still
    // ends it: the address keeps one live code.
    Bind(*store, "P2", "e@f.org", kStart);
    {
        auto tx = store->Begin();
        EXPECT_TRUE(IssueMailedAccountCode(*tx, kEmailBindings, "P2", "e@f.org", triedMs));
        tx->Commit();
    }
    DeleteExpiredAccountCodes(*store, kStart + kAccountCodeLifetimeMs + 1);
    Bind(*store, "P3", "e@f.org", kStart + kAccountCodeLifetimeMs + 2);
    EXPECT_EQ(Keys(*store, kEmailBindings), std::vector<std::string>{"P3"});
}

bool Confirm(Store& store, const std::string& playerId, const std::string& email, const std::string& code) {
    auto tx = store.Begin();
    const bool taken = TakeBindingCode(*tx, playerId, email, code, kStart + 10).has_value();
    tx->Commit();
    return taken;
}

// No note of an address outlives the code that it was for, so that a deleted account leaves none behind: a code asked
// for another address, a code taken, a code used up by wrong tries and one whose mail was given up each take their
// note with them.
TEST_F(AccountCodesTest, ANoteGoesWithTheCodeOfItsAddress) {
    const AccountCode code = NewAccountCode();
    const std::string wrong = code.code == "00000000" ? "00000001" : "00000000";
    Bind(*store, "P1", "a@b.org", kStart);
    Bind(*store, "P1", "c@d.org", kStart + 1, code);
    EXPECT_EQ(Keys(*store, kBindingAddresses).size(), 1u) << "a@b.org's note went with P1's code for it";
    EXPECT_FALSE(Confirm(*store, "P1", "a@b.org", code.code)) << "the code binds c@d.org only";
    EXPECT_TRUE(Confirm(*store, "P1", "c@d.org", code.code));
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty()) << "a code taken";

    Bind(*store, "P2", "e@f.org", kStart + 2, code);
    for (int i = 0; i < kAccountCodeTries; ++i) EXPECT_FALSE(Confirm(*store, "P2", "e@f.org", wrong));
    EXPECT_FALSE(Confirm(*store, "P2", "e@f.org", code.code)) << "used up";
    EXPECT_TRUE(Keys(*store, kEmailBindings).empty());
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty()) << "a code used up";

    Bind(*store, "P4", "g@h.org", kStart + 3, code);
    {
        auto tx = store->Begin();
        ForgetUnsentAccountCode(*tx, kEmailBindings, "P4", code.hash);
        tx->Commit();
    }
    EXPECT_TRUE(Keys(*store, kEmailBindings).empty());
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty()) << "a code whose mail was given up";

    Bind(*store, "P3", "a@b.org", kStart + 3);
    Bind(*store, "P3", "c@d.org", kStart + 4);
    auto tx = store->Begin();
    DeleteAccountCodes(*tx, "P3");
    tx->Commit();
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty()) << "a deleted account's notes, of both its addresses";
}

}  // namespace
}  // namespace qv::test
