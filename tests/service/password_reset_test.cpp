// A password's reset, run in the test's process: what a wrong code does on the request's path, where its time would
// tell whether the address plays, and whose wrong codes spend the mailed code's tries.
#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "service/accounts/account_codes.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/accounts/own_addresses.h"
#include "service/data/title_data.h"
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "store_fixture.h"

namespace qv::test {
namespace {

using namespace service;

constexpr int64_t kNowMs = 1'800'000'000'000;
// Where the player signed in with the password before: the account's own address.
constexpr std::string_view kOwnAddress = "198.51.100.7";

// Counts the transactions that may write and that the test's own thread begins.
class WatchedStore final : public Store {
public:
    explicit WatchedStore(Store& inner) : _inner(inner) {}

    std::unique_ptr<Transaction> Begin() override {
        Note();
        return _inner.Begin();
    }
    std::unique_ptr<Transaction> BeginForPlayer(const std::string& playerId) override {
        Note();
        return _inner.BeginForPlayer(playerId);
    }
    std::unique_ptr<Transaction> BeginRead() override { return _inner.BeginRead(); }
    bool HasOneWriter() const override { return _inner.HasOneWriter(); }

    std::atomic<int> writersOnTheTestsThread{0};

private:
    void Note() {
        if (std::this_thread::get_id() == _test) ++writersOnTheTestsThread;
    }

    Store& _inner;
    const std::thread::id _test = std::this_thread::get_id();
};

class PasswordResetTest : public StoreTest {
protected:
    PasswordResetTest() {
        AddPlayer("P1");
        auto tx = store->Begin();
        tx->InsertEmailLogin({"a@b.org", "someone", "P1", "not a hash"});
        SaveAccountCode(*tx, kPasswordResets, "P1", code, Json::Object({{"email", "a@b.org"}}), kNowMs);
        NoteOwnAddress(*tx, "P1", std::string(kOwnAddress), kNowMs);
        tx->Commit();
    }

    std::string Reset(const std::string& email, const std::string& tried, std::string_view address = {},
                      int64_t atMs = kNowMs + 1) {
        const Json body = Json::Object({{"Email", email}, {"Code", tried}, {"Password", "newsecret"}});
        OperationCall call{parts, "", body, DateTime::FromUnixMilliseconds(atMs), {}, address};
        try {
            ResetPassword(call);
            return "";
        } catch (const ServiceFailure& failure) {
            return failure.kind.name;
        }
    }

    // Until the mail thread has done what it was given before.
    void AwaitMailThread() {
        std::promise<void> done;
        ASSERT_TRUE(accounts->mail.PostWork([&done]() -> std::optional<Mail> {
            done.set_value();
            return std::nullopt;
        }));
        done.get_future().wait();
    }

    int Tries() {
        const std::optional<std::string> row = store->BeginRead()->FindRow(kPasswordResets, "P1");
        return row ? (*Json::Parse(*row))["tries"].AsInt() : -1;
    }

    AccountCode code = NewAccountCode();
    std::string wrong = code.code == "00000000" ? "00000001" : "00000000";
    WatchedStore watched{*store};
    SessionKeeper sessions{watched};
    std::unique_ptr<AccountServices> accounts = std::make_unique<AccountServices>(
        watched, OpenFolderOutbox(folder.Path() + "/outbox"), PasswordPool::Settings{});
    TitleData titleData;
    ServiceParts parts{watched, sessions, *accounts, titleData};
};

// The guess is counted on the request's path, alike for every address typed; the code's try is not.
TEST_F(PasswordResetTest, AWrongCodeWritesAlikeOnTheRequestsPathWhetherOrNotTheAddressPlays) {
    EXPECT_EQ(Reset("a@b.org", wrong), "InvalidAccountCode");
    const int playing = watched.writersOnTheTestsThread.exchange(0);
    EXPECT_EQ(Reset("nobody@b.org", wrong), "InvalidAccountCode");
    EXPECT_EQ(watched.writersOnTheTestsThread, playing) << "a refusal that writes more takes longer for an address "
                                                           "that plays";
    EXPECT_EQ(playing, 1) << "the guess's count alone";
}

// A stranger's wrong codes, as many as the hold lets through, leave the player's code as it was mailed: otherwise a
// stranger could use it up and have the player ask again and again. The account's own address spends its tries, off
// the request's path. The stranger's reset comes last: it leaves the account no other own address.
TEST_F(PasswordResetTest, OnlyTheAccountsOwnAddressSpendsTheCodesTries) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "from the account's own address" : "from a stranger's");
        const std::string_view address = own ? kOwnAddress : "203.0.113.9";
        const AccountCode mailed = NewAccountCode();
        const std::string tried = mailed.code == "00000000" ? "00000001" : "00000000";
        {
            auto tx = store->Begin();
            SaveAccountCode(*tx, kPasswordResets, "P1", mailed, Json::Object({{"email", "a@b.org"}}), kNowMs);
            tx->Commit();
        }
        watched.writersOnTheTestsThread = 0;
        for (int i = 0; i < kAccountCodeTries; ++i) EXPECT_EQ(Reset("a@b.org", tried, address), "InvalidAccountCode");
        EXPECT_EQ(watched.writersOnTheTestsThread, kAccountCodeTries) << "the guesses' counts alone";
        AwaitMailThread();
        EXPECT_EQ(Tries(), own ? kAccountCodeTries : 0);
        // Once the hold after the free guesses has passed.
        EXPECT_EQ(Reset("a@b.org", mailed.code, address, kNowMs + 2'000), own ? "InvalidAccountCode" : "");
        AwaitMailThread();
    }
}

TEST_F(PasswordResetTest, TheRightCodeSetsTheNewPasswordOnceAfterWrongTries) {
    EXPECT_EQ(Reset("a@b.org", wrong, kOwnAddress), "InvalidAccountCode");
    EXPECT_EQ(Reset("a@b.org", code.code, kOwnAddress), "");
    EXPECT_EQ(Reset("a@b.org", code.code), "InvalidAccountCode") << "a code works once";
    accounts.reset();
    EXPECT_EQ(Tries(), -1) << "the wrong try counted later brings back no code";
    const std::optional<EmailLogin> login = store->BeginRead()->FindEmailLogin("a@b.org");
    ASSERT_TRUE(login);
    EXPECT_NE(login->passwordHash, "not a hash");
}

}  // namespace
}  // namespace qv::test
