// A password's reset, run in the test's process: what a wrong code does on the request's path, where its time would
// tell whether the address plays.
#include <atomic>
#include <memory>
#include <thread>

#include "service/accounts/account_codes.h"
#include "service/accounts/account_operations.h"
#include "service/accounts/account_services.h"
#include "service/data/title_data.h"
#include "service/http/session_keeper.h"
#include "service/service_error.h"
#include "store_fixture.h"

namespace qv::test {
namespace {

using namespace service;

constexpr int64_t kNowMs = 1'800'000'000'000;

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
        tx->Commit();
    }

    std::string Reset(const std::string& email, const std::string& tried) {
        const Json body = Json::Object({{"Email", email}, {"Code", tried}, {"Password", "newsecret"}});
        OperationCall call{parts, "", body, DateTime::FromUnixMilliseconds(kNowMs + 1)};
        try {
            ResetPassword(call);
            return "";
        } catch (const ServiceFailure& failure) {
            return failure.kind.name;
        }
    }

    int Tries() {
        const std::optional<std::string> row = store->BeginRead()->FindRow(kPasswordResets, "P1");
        return row ? (*Json::Parse(*row))["tries"].AsInt() : -1;
    }

    AccountCode code = NewAccountCode();
    std::string wrong = code.code == "00000000" ? "00000001" : "00000000";
    WatchedStore watched{*store};
    SessionKeeper sessions{watched};
    std::unique_ptr<AccountServices> accounts =
        std::make_unique<AccountServices>(OpenFolderOutbox(folder.Path() + "/outbox"), PasswordPool::Settings{});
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

    accounts.reset();  // sends what is queued
    EXPECT_EQ(Tries(), 1) << "the wrong try is counted all the same";
}

TEST_F(PasswordResetTest, TheRightCodeSetsTheNewPasswordOnceAfterWrongTries) {
    EXPECT_EQ(Reset("a@b.org", wrong), "InvalidAccountCode");
    EXPECT_EQ(Reset("a@b.org", code.code), "");
    EXPECT_EQ(Reset("a@b.org", code.code), "InvalidAccountCode") << "a code works once";
    accounts.reset();
    EXPECT_EQ(Tries(), -1) << "the wrong try counted later brings back no code";
    const std::optional<EmailLogin> login = store->BeginRead()->FindEmailLogin("a@b.org");
    ASSERT_TRUE(login);
    EXPECT_NE(login->passwordHash, "not a hash");
}

}  // namespace
}  // namespace qv::test
