// Strangers who ask for the codes of an address whose mail they cannot read and guess at them, from many accounts and
// many addresses, while the service's clock moves on: the player who reads the mailbox binds the address, or resets
// the password, within ten minutes of asking, and the mailbox gets no more mail than its limit.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "base/date_time.h"
#include "mail_folder.h"
#include "store/every_store.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

const DateTime kStart(2026, 12, 28, 12);

class CodeAttacksTest : public testing::TestWithParam<StoreKind> {
protected:
    CodeAttacksTest()
        : cluster(GetParam() == StoreKind::Postgres ? std::make_optional<PostgresCluster>() : std::nullopt),
          service({folder.Path(), cluster ? cluster->Url() : "", {"--clock-file", ClockAt(0)}}),
          http(service.Port()) {}

    // The service's clock stands at `seconds` after the start until it is moved again: written whole, so that the
    // service never reads a file half written.
    std::string ClockAt(int64_t seconds) {
        const std::string path = clockFolder.Path() + "/clock";
        std::ofstream(path + ".part") << kStart.AddSeconds(static_cast<double>(seconds)).ToIso() << '\n';
        std::filesystem::rename(path + ".part", path);
        return path;
    }
    void Pass(int64_t seconds) { ClockAt(now += seconds); }

    // A caller on an address of its own (127.0.0.N).
    ServiceHttp From(int n) { return ServiceHttp(service.Port(), "127.0.0." + std::to_string(n)); }

    ServiceReply Ask(ServiceHttp& from, const ServiceHttp::SignedIn& guest, const std::string& email) {
        return from.Post("/v1/account/add-username-password",
                         Json::Object({{"Email", email}, {"Password", "secret12"}, {"Username", "qvguest"}}),
                         guest.ticket);
    }
    std::string Confirm(ServiceHttp& from, const ServiceHttp::SignedIn& guest, const std::string& email,
                        const std::string& code) {
        return from.Post("/v1/account/confirm-email", Json::Object({{"Email", email}, {"Code", code}}), guest.ticket)
            .Error();
    }
    ServiceReply AskReset(ServiceHttp& from, const std::string& email) {
        return from.Post("/v1/account/recovery-email", Json::Object({{"Email", email}}));
    }
    std::string Reset(ServiceHttp& from, const std::string& email, const std::string& code) {
        return from
            .Post("/v1/account/reset-password",
                  Json::Object({{"Email", email}, {"Code", code}, {"Password", "newsecret"}}))
            .Error();
    }

    // The mails to `email` once the mail thread has done all that it was given.
    std::vector<std::string> MailsNow(const std::string& email) {
        EXPECT_TRUE(MailThreadCaughtUp(http, folder.Path()));
        return MailsTo(folder.Path(), email);
    }
    std::string NewestCode(const std::string& email) {
        const std::vector<std::string> mails = MailsNow(email);
        return mails.empty() ? "" : CodeIn(mails.back());
    }

    TempFolder folder;
    TempFolder clockFolder;
    int64_t now = 0;
    std::optional<PostgresCluster> cluster;
    ServiceProcess service;
    ServiceHttp http;
};

// Wrong codes until the caller is held, at most `most`; answers the answers.
std::vector<std::string> GuessUntilHeld(const std::function<std::string(const std::string&)>& guess, int most = 12) {
    std::vector<std::string> answers;
    for (int g = 0; g < most && (answers.empty() || answers.back() != "SignInHeld"); ++g)
        answers.push_back(guess(fmt::format("9{:07}", g)));
    return answers;
}

int Count(const std::vector<std::string>& answers, const std::string& answer) {
    return static_cast<int>(std::count(answers.begin(), answers.end(), answer));
}

// Three guests on three addresses each ask to bind the owner's address in turn, spending its mails, and guess wrong
// at it until each is held, waiting out every hold; then ten accounts of one address guess too. Ten minutes later
// the owner asks and sends the code of the mail at once: it binds. Each guesser was held by its own wrong guesses
// alone, and an address with all its accounts as one guesser.
TEST_P(CodeAttacksTest, StrangersWrongCodesHoldBackOnlyThemselves) {
    const std::string email = "owner@example.org";
    for (int s = 0; s < 3; ++s) {
        ServiceHttp from = From(2 + s);
        const auto stranger = from.SignInGuest(fmt::format("guest_5a{:014}", s));
        ASSERT_TRUE(Ask(from, stranger, email).Ok());
        const std::vector<std::string> answers =
            GuessUntilHeld([&](const std::string& code) { return Confirm(from, stranger, email, code); });
        EXPECT_EQ(Count(answers, "InvalidAccountCode"), 5);
        EXPECT_EQ(answers.back(), "SignInHeld");
        Pass(16 * 60);  // past every hold
    }
    ServiceHttp crowd = From(9);
    std::vector<std::string> crowdAnswers;
    for (int a = 0; a < 10; ++a) {
        const auto guest = crowd.SignInGuest(fmt::format("guest_5b{:014}", a));
        ASSERT_TRUE(Ask(crowd, guest, email).Ok());
        for (int g = 0; g < 3; ++g) crowdAnswers.push_back(Confirm(crowd, guest, email, fmt::format("8{:07}", g)));
    }
    EXPECT_EQ(Count(crowdAnswers, "InvalidAccountCode"), 5) << "ten accounts of one address are one guesser";

    Pass(10 * 60);
    const auto owner = http.SignInGuest("guest_5c00000000000001");
    ASSERT_TRUE(Ask(http, owner, email).Ok());
    const std::string code = NewestCode(email);
    ASSERT_EQ(code.size(), 8u);
    EXPECT_EQ(Confirm(http, owner, email, code), "") << "the owner's right code, at once";
}

// The owner asks, and strangers ask for the same address a second later from other accounts and addresses: the
// owner's code still binds, since no request ends another's code. Then, for six addresses in turn, strangers spend
// all of a mailbox's mails before its owner asks, some for the address with a "+" tag: the owner's ask sends no
// mail, the mailbox has had its three, and the newest code in it binds the owner's request.
TEST_P(CodeAttacksTest, StrangersAsksNeitherEndTheOwnersCodeNorKeepOneFromTheMailbox) {
    const auto strangersAsk = [&](const std::string& email, int tag) {
        for (int s = 0; s < 3; ++s) {
            ServiceHttp from = From(2 + s);
            const auto stranger = from.SignInGuest(fmt::format("guest_6b{:07}{:07}", tag, s));
            const std::string asked =
                s == 1 ? email.substr(0, email.find('@')) + "+" + std::to_string(tag) + email.substr(email.find('@'))
                       : email;
            ASSERT_TRUE(Ask(from, stranger, asked).Ok());
        }
    };
    const auto mailboxMails = [&](const std::string& email) {
        const std::string local = email.substr(0, email.find('@'));
        std::vector<std::string> mails = MailsIn(folder.Path());
        std::erase_if(mails, [&](const std::string& mail) {
            return !mail.starts_with("To: " + local + "@") && !mail.starts_with("To: " + local + "+");
        });
        return mails;
    };
    {
        const auto owner = http.SignInGuest("guest_6a00000000000099");
        ASSERT_TRUE(Ask(http, owner, "first@example.org").Ok());
        const std::string code = NewestCode("first@example.org");
        ASSERT_EQ(code.size(), 8u);
        Pass(1);
        strangersAsk("first@example.org", 99);
        ASSERT_TRUE(MailThreadCaughtUp(http, folder.Path()));
        EXPECT_EQ(Confirm(http, owner, "first@example.org", code), "") << "the owner's code, after the strangers' asks";
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string email = fmt::format("owner{}@example.org", round);
        strangersAsk(email, round);
        Pass(60);
        const auto owner = http.SignInGuest(fmt::format("guest_6a{:014}", round));
        ASSERT_TRUE(Ask(http, owner, email).Ok());
        ASSERT_TRUE(MailThreadCaughtUp(http, folder.Path()));
        const std::vector<std::string> mails = mailboxMails(email);
        std::string tos;
        for (const auto& m : MailsIn(folder.Path())) tos += m.substr(0, m.find("\r")) + "; ";
        ASSERT_EQ(mails.size(), 3u) << tos;
        EXPECT_EQ(Confirm(http, owner, email, CodeIn(mails.back())), "") << "the newest code in the mailbox";
        Pass(10 * 60);
    }
}

// The shares come back as the service's clock moves on, the asker's before the queue as the mailbox's in the store: a
// mailbox whose three mails one asker spent gets a fourth ten minutes later, from that asker too.
TEST_P(CodeAttacksTest, TheMailLimitsRunOnTheServicesClock) {
    const auto guest = http.SignInGuest("guest_8a00000000000001");
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Ask(http, guest, "limited@example.org").Ok());
    EXPECT_EQ(MailsNow("limited@example.org").size(), 3u);
    Pass(10 * 60);
    ASSERT_TRUE(Ask(http, guest, "limited@example.org").Ok());
    ASSERT_TRUE(Ask(http, guest, "limited@example.org").Ok());
    EXPECT_EQ(MailsNow("limited@example.org").size(), 4u);
}

// A stranger asks for the reset mails of a player's address (they go to the player); a crowd of addresses sends
// wrong codes until each is held, and goes on sending three wrong codes a minute; many addresses ask for the mails
// too. The player, from an address that the account never used, sends the newest mailed code: the reset answers
// at the first try, every minute of the hour, and the player's mailbox got no more than its limit.
TEST_P(CodeAttacksTest, ACrowdHoldsNoResetOfThePlayerWhoReadsTheMail) {
    const std::string email = "victim@example.org";
    const auto victim = http.SignInGuest("guest_7a00000000000001");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, email, "secret12").Ok());
    ServiceHttp stranger = From(2);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(AskReset(stranger, email).Ok());
    std::vector<std::unique_ptr<ServiceHttp>> crowd;
    for (int a = 0; a < 6; ++a)
        crowd.push_back(std::make_unique<ServiceHttp>(service.Port(), fmt::format("127.0.0.{}", 10 + a)));
    for (const auto& member : crowd) {
        ServiceHttp& from = *member;
        EXPECT_EQ(Count(GuessUntilHeld([&](const std::string& code) { return Reset(from, email, code); }),
                        "InvalidAccountCode"),
                  5);
        ASSERT_TRUE(AskReset(from, email).Ok());
    }
    int resets = 0;
    int minutes = 0;
    for (; minutes < 60 && resets < 3; ++minutes) {
        Pass(60);
        for (int g = 0; g < 3; ++g) Reset(*crowd[g % crowd.size()], email, fmt::format("7{:07}", minutes * 3 + g));
        if (minutes % 20 != 0) continue;
        ServiceHttp player = From(100 + minutes);
        ASSERT_TRUE(AskReset(player, email).Ok());
        const std::string code = NewestCode(email);
        const std::string answer = Reset(player, email, code);
        EXPECT_EQ(answer, "") << "minute " << minutes;
        resets += answer.empty();
    }
    EXPECT_EQ(resets, 3);
    EXPECT_LE(MailsTo(folder.Path(), email).size(), 3u + 1 + 6) << "three at once, then one every ten minutes";
}

// Each mail's code is good for its hour, whoever's ask sent the next one: a stranger who asks again for the owner's
// address or for another, or for the reset of the victim's, ends none of the codes that the mailbox holds, so that
// the player who reads any of its mails while the next one is on its way gets in with it. Mails come in any order.
TEST_P(CodeAttacksTest, AStrangersNextAskEndsNoCodeThatTheMailboxHolds) {
    const std::string email = "owner@example.org";
    ServiceHttp from = From(2);
    const auto stranger = from.SignInGuest("guest_9a00000000000001");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Ask(from, stranger, email).Ok());
    ASSERT_TRUE(Ask(from, stranger, "elsewhere@example.net").Ok());
    const std::vector<std::string> mails = MailsNow(email);
    ASSERT_EQ(mails.size(), 3u);
    ASSERT_EQ(MailsNow("elsewhere@example.net").size(), 1u) << "then one for a mailbox of the stranger's own";
    const auto owner = http.SignInGuest("guest_9a00000000000002");
    ASSERT_TRUE(Ask(http, owner, email).Ok());
    EXPECT_EQ(Confirm(http, owner, email, CodeIn(mails.front())), "") << "the oldest of the stranger's three mails";
    const auto other = http.SignInGuest("guest_9a00000000000003");
    ASSERT_TRUE(Ask(http, other, "owner+2@example.org").Ok());
    EXPECT_EQ(Confirm(http, other, "owner+2@example.org", CodeIn(mails.front())), "InvalidAccountCode")
        << "a code works once";

    const std::string victim = "victim@example.org";
    const auto account = http.SignInGuest("guest_9a00000000000004");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), account.ticket, victim, "secret12").Ok());
    ServiceHttp player = From(50);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Pass(20 * 60);
        ASSERT_TRUE(AskReset(player, victim).Ok());
        const std::string read = NewestCode(victim);
        ASSERT_TRUE(AskReset(from, victim).Ok());
        const std::string next = NewestCode(victim);
        ASSERT_NE(read, next);
        EXPECT_EQ(Reset(player, victim, read), "") << "the mail read while the stranger's was on its way";
        EXPECT_EQ(Reset(player, victim, next), "InvalidAccountCode") << "a reset ends the account's every code";
    }
}

QV_ON_EVERY_STORE(CodeAttacksTest);

}  // namespace
}  // namespace qv::test
