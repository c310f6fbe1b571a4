#include "service/accounts/account_codes.h"

#include "service/accounts/binding_codes.h"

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

void Ask(Store& store, const std::string& playerId, const std::string& email, int64_t nowMs) {
    auto tx = store.Begin();
    SaveBindingRequest(*tx, playerId, Json::Object({{"email", email}, {"passwordHash", "hash of " + playerId}}), nowMs);
    tx->Commit();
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

// The password hash of the request that `code` confirmed for the player, or empty.
std::string Confirm(Store& store, const std::string& playerId, const std::string& email, const std::string& code,
                    int64_t nowMs = kStart + 10) {
    auto tx = store.Begin();
    const std::optional<Json> taken = TakeBindingCode(*tx, playerId, email, code, nowMs);
    tx->Commit();
    return taken ? (*taken)["passwordHash"].AsString() : "";
}

// Any live code mailed to a mailbox confirms any account's request for an address of it, whichever request made the
// mail: the code proves only that its sender reads the mailbox. No request ends another account's code, and a code
// works once.
TEST_F(AccountCodesTest, AnyLiveCodeOfTheMailboxConfirmsARequestForIt) {
    const AccountCode strangers = NewAccountCode();
    const AccountCode owners = NewAccountCode();
    Ask(*store, "Stranger", "a+x@b.org", kStart);
    Bind(*store, "Stranger", "a+x@b.org", kStart, strangers);
    Ask(*store, "Owner", "a@b.org", kStart + 1);
    Bind(*store, "Owner", "a@b.org", kStart + 1, owners);
    Ask(*store, "Stranger", "a+x@b.org", kStart + 2);
    Ask(*store, "Other", "c@d.org", kStart + 2);
    EXPECT_EQ(Keys(*store, kEmailBindings), (std::vector<std::string>{"Owner", "Stranger"}))
        << "a request ends no code, the stranger's own neither";

    EXPECT_EQ(Confirm(*store, "Other", "c@d.org", owners.code), "") << "a code of another mailbox";
    EXPECT_EQ(Confirm(*store, "Owner", "c@d.org", owners.code), "") << "an address that the owner did not ask for";
    EXPECT_EQ(Confirm(*store, "Owner", "a@b.org", strangers.code), "hash of Owner")
        << "the code that the stranger's request had mailed to the owner, with the owner's own request";
    EXPECT_EQ(Keys(*store, kEmailBindings), std::vector<std::string>{"Owner"}) << "the code used";
    EXPECT_EQ(Confirm(*store, "Stranger", "a+x@b.org", strangers.code), "") << "a code works once";
    Ask(*store, "Owner", "a@b.org", kStart + 3);
    EXPECT_EQ(Confirm(*store, "Owner", "a@b.org", owners.code, kStart + 1 + kAccountCodeLifetimeMs), "") << "expired";
}

// Wrong tries end the request that makes them, never a code: a stranger's wrong tries leave every code of the mailbox,
// its own among them, for the player who reads the mail.
TEST_F(AccountCodesTest, WrongTriesEndTheRequestAndNoCode) {
    const AccountCode code = NewAccountCode();
    const std::string wrong = code.code == "00000000" ? "00000001" : "00000000";
    Ask(*store, "Stranger", "a@b.org", kStart);
    Bind(*store, "Stranger", "a@b.org", kStart, code);
    for (int i = 0; i < kAccountCodeTries; ++i) EXPECT_EQ(Confirm(*store, "Stranger", "a@b.org", wrong), "");
    EXPECT_EQ(Confirm(*store, "Stranger", "a@b.org", code.code), "") << "the request is used up";
    EXPECT_TRUE(Keys(*store, kBindingRequests).empty());
    Ask(*store, "Owner", "a@b.org", kStart + 5);
    EXPECT_EQ(Confirm(*store, "Owner", "a@b.org", code.code), "hash of Owner");
}

// A mailbox notes at most its live codes: a deleted account's code leaves it, and expired ones go with the retention's
// pass, requests too. An account's ask for another mailbox ends none of its codes for this one.
TEST_F(AccountCodesTest, ANoteHoldsTheLiveCodesOfItsMailbox) {
    Ask(*store, "P1", "a@b.org", kStart);
    Bind(*store, "P1", "a@b.org", kStart);
    Bind(*store, "P2", "a+2@b.org", kStart);
    Bind(*store, "P1", "c@d.org", kStart + 1);
    ASSERT_EQ(Keys(*store, kBindingAddresses).size(), 2u);
    {
        auto tx = store->Begin();
        DeleteAccountCodes(*tx, "P2");
        tx->Commit();
    }
    EXPECT_EQ(Keys(*store, kBindingAddresses).size(), 2u) << "a@b.org's note keeps P1's code, without P2's";
    EXPECT_EQ(DeleteExpiredAccountCodes(*store, kStart + 1 + kAccountCodeLifetimeMs), 4)
        << "P1's code, its request and both notes";
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty());
}

// Each try of a mail makes the code that it tells, good for an hour from then, in the row that the request kept for
// its address; a mail given up takes its code with it, and leaves a code that a later try made.
TEST_F(AccountCodesTest, ACodeIsMadeAsItsMailLeavesAndForgottenWhenItIsGivenUp) {
    const AccountCode kept = NewAccountCode();
    const int64_t triedMs = kStart + 40 * 60'000;
    // The try of a mail whose last try (or whose keeping) told the code of `replacing`.
    const auto issue = [&](const std::string& email, const std::string& replacing = {}) {
        auto tx = store->Begin();
        std::optional<AccountCode> code = IssueMailedAccountCode(*tx, kPasswordResets, "P1", email, triedMs, replacing);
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
    const std::optional<AccountCode> mailed = issue("a@b.org", kept.hash);
    ASSERT_TRUE(mailed);
    EXPECT_FALSE(Take(*store, "P1", kept.code, kStart + 1)) << "the code that the request kept was never told";

    Save(*store, "P1", kept, kStart);
    const std::optional<AccountCode> first = issue("a@b.org", kept.hash);
    const std::optional<AccountCode> later = issue("a@b.org", first->hash);
    forget(first->hash);
    EXPECT_TRUE(store->BeginRead()->FindRow(kPasswordResets, "P1")) << "a later try's code stays";
    EXPECT_TRUE(Take(*store, "P1", later->code, triedMs + kAccountCodeLifetimeMs - 1)) << "an hour from its try";

    Save(*store, "P1", kept, kStart);
    forget(kept.hash);
    EXPECT_FALSE(store->BeginRead()->FindRow(kPasswordResets, "P1"));
    // A confirmation's code that a try made keeps its mailbox's note as long, so that another account's request is
    // still confirmed with it.
    Bind(*store, "P2", "e@f.org", kStart);
    std::optional<AccountCode> tried;
    {
        auto tx = store->Begin();
        tried = IssueMailedAccountCode(*tx, kEmailBindings, "P2", "e@f.org", triedMs);
        tx->Commit();
    }
    ASSERT_TRUE(tried);
    DeleteExpiredAccountCodes(*store, kStart + kAccountCodeLifetimeMs + 1);
    Ask(*store, "P3", "e@f.org", kStart + kAccountCodeLifetimeMs + 2);
    EXPECT_EQ(Confirm(*store, "P3", "e@f.org", tried->code, kStart + kAccountCodeLifetimeMs + 3), "hash of P3");
}

// No note of a mailbox outlives the codes that it names, so that a deleted account leaves none behind: a code taken
// and one whose mail was given up each take their note with them. The account's code for another mailbox stays.
TEST_F(AccountCodesTest, ANoteGoesWithTheCodesOfItsMailbox) {
    const AccountCode code = NewAccountCode();
    Ask(*store, "P1", "c@d.org", kStart);
    Bind(*store, "P1", "a@b.org", kStart);
    Bind(*store, "P1", "c@d.org", kStart + 1, code);
    EXPECT_EQ(Keys(*store, kBindingAddresses).size(), 2u) << "P1's ask for c@d.org ended none of its codes for a@b.org";
    EXPECT_EQ(Confirm(*store, "P1", "c@d.org", code.code), "hash of P1");
    EXPECT_EQ(Keys(*store, kBindingAddresses).size(), 1u) << "a code taken";
    EXPECT_TRUE(Keys(*store, kEmailBindings).empty());
    DeleteExpiredAccountCodes(*store, kStart + kAccountCodeLifetimeMs);

    Bind(*store, "P4", "g@h.org", kStart + 3, code);
    {
        auto tx = store->Begin();
        ForgetUnsentAccountCode(*tx, kEmailBindings, "P4", code.hash);
        tx->Commit();
    }
    EXPECT_TRUE(Keys(*store, kEmailBindings).empty());
    EXPECT_TRUE(Keys(*store, kBindingAddresses).empty()) << "a code whose mail was given up";
}

}  // namespace
}  // namespace qv::test
