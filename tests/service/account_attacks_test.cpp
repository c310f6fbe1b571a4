// Attacks on the way into accounts, run against the built service on each store: identifiers cut short by a NUL,
// and guesses at one account's password.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "access_log.h"
#include "base/date_time.h"
#include "base/strings.h"
#include "mail_folder.h"

#include "store/every_store.h"
#include "support/service_http.h"
#include "support/service_process.h"

namespace qv::test {
namespace {

// The service's clock stands still, so that a hold lasts for the whole test however slowly the machine judges the
// guesses before it: each is a hash, and a hold of a second would otherwise pass among a few of them.
std::string StoppedClockIn(const TempFolder& folder) {
    const std::string path = folder.Path() + "/clock";
    std::ofstream(path) << DateTime(2026, 12, 28, 12).ToIso() << '\n';
    return path;
}

class AccountAttacksTest : public testing::TestWithParam<StoreKind> {
protected:
    AccountAttacksTest()
        : cluster(GetParam() == StoreKind::Postgres ? std::make_optional<PostgresCluster>() : std::nullopt),
          service({folder.Path(), cluster ? cluster->Url() : "", {"--clock-file", StoppedClockIn(clockFolder)}}),
          http(service.Port()) {}

    TempFolder folder;
    TempFolder clockFolder;
    std::optional<PostgresCluster> cluster;
    ServiceProcess service;
    ServiceHttp http;
};

std::string WithNul(std::string_view before, std::string_view after) {
    return std::string(before) + '\0' + std::string(after);
}

TEST_P(AccountAttacksTest, ANulInAnIdentifierIsRefusedAndNamesNoOtherKey) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    const ServiceReply cut =
        http.Post("/v1/login/custom-id",
                  Json::Object({{"CustomId", WithNul("guest_00112233445566aa", "anything")}, {"CreateAccount", true}}));
    EXPECT_EQ(cut.status, 400);
    EXPECT_EQ(cut.Error(), "InvalidParams");
    EXPECT_TRUE(cut.body["SessionTicket"].AsString().empty()) << "signed into the account that the id names before "
                                                                 "its NUL";

    // Request ids that differ only after a NUL would share one stored answer.
    for (const std::string& id : {WithNul("request-0001", "a"), WithNul("request-0001", "b")}) {
        const ServiceReply reply = http.Call("RequestEnergyRefill", Json::Object({{"requestId", id}}), victim.ticket);
        EXPECT_EQ(reply.body["FunctionResult"]["errorCode"].AsString(), "invalid_request") << reply.text;
    }
    EXPECT_EQ(http.SignInGuest("guest_00112233445566aa").playerId, victim.playerId);
}

// 50 addresses of the loopback network guess at one account's password together: a few guesses are judged, the rest
// are held back, and the player is told so.
TEST_P(AccountAttacksTest, GuessesAtOneAccountFromManyAddressesAreHeldBack) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    constexpr int kAddresses = 50;
    constexpr int kGuessesEach = 4;
    std::atomic<int> judged = 0;
    std::atomic<int> held = 0;
    std::vector<std::thread> attackers;
    for (int a = 0; a < kAddresses; ++a) {
        attackers.emplace_back([&, a] {
            ServiceHttp from(service.Port(), "127.0.0." + std::to_string(a + 2));
            for (int g = 0; g < kGuessesEach; ++g) {
                const ServiceReply reply = from.Post(
                    "/v1/login/email",
                    Json::Object({{"Email", "victim@example.org"}, {"Password", fmt::format("guess{}-{}", a, g)}}));
                if (reply.Error() == "InvalidEmailOrPassword") ++judged;
                if (reply.Error() == "SignInHeld") ++held;
            }
        });
    }
    for (std::thread& attacker : attackers) attacker.join();
    EXPECT_LE(judged, 10) << "guesses judged of " << kAddresses * kGuessesEach;
    EXPECT_EQ(judged + held, kAddresses * kGuessesEach);
    const ServiceReply owner =
        http.Post("/v1/login/email", Json::Object({{"Email", "victim@example.org"}, {"Password", "secret12"}}));
    EXPECT_EQ(owner.status, 429);
    EXPECT_EQ(owner.Error(), "SignInHeld");
    // When the hold ends: the holds double from a minute to a quarter of an hour.
    const int wait = ParseInt(owner.retryAfter).value_or(0);
    EXPECT_TRUE(wait >= 1 && wait <= 900) << owner.retryAfter;
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), victim.ticket).Ok()) << "the account's own session goes on";
}

Json Credentials(const std::string& email, const std::string& password) {
    return Json::Object({{"Email", email}, {"Password", password}});
}

// Wrong passwords from `from` until the service holds them back; answers whether it did within a few.
bool GuessUntilHeld(ServiceHttp& from, const std::string& email) {
    for (int g = 0; g < 12; ++g) {
        const ServiceReply reply = from.Post("/v1/login/email", Credentials(email, fmt::format("wrong-{}", g)));
        if (reply.Error() == "SignInHeld") return true;
    }
    return false;
}

// An address that signed in to the account with its password is the account's own: the strangers who hold the
// account back do not hold it, and only its own wrong guesses do.
TEST_P(AccountAttacksTest, StrangersGuessesHoldTheAccountButNotAnAddressThatSignedInToIt) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    ASSERT_TRUE(http.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Ok());
    ServiceHttp stranger(service.Port(), "127.0.0.2");
    ASSERT_TRUE(GuessUntilHeld(stranger, "victim@example.org"));

    EXPECT_TRUE(http.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Ok())
        << "the player's own address";
    ServiceHttp elsewhere(service.Port(), "127.0.0.3");
    EXPECT_EQ(elsewhere.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Error(), "SignInHeld")
        << "a stranger with the password is held with the others";

    ASSERT_TRUE(GuessUntilHeld(http, "victim@example.org"));
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Error(), "SignInHeld")
        << "the own address's wrong guesses hold it";
    EXPECT_EQ(stranger.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Error(), "SignInHeld");
}

// Wrong passwords never hold a reset back; a reset by the mailed code frees the account from the strangers' hold and
// makes its address the account's own, whose resets the strangers' wrong codes neither hold nor spend the code of.
TEST_P(AccountAttacksTest, AResetIsHeldOnlyByWrongCodesAndFreesTheAccountFromItsHold) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    ServiceHttp stranger(service.Port(), "127.0.0.2");
    ASSERT_TRUE(GuessUntilHeld(stranger, "victim@example.org"));

    ServiceHttp newDevice(service.Port(), "127.0.0.4");
    const auto mailedCode = [&](ServiceHttp& from) {
        const size_t before = MailsIn(folder.Path()).size();
        EXPECT_TRUE(from.Post("/v1/account/recovery-email", Json::Object({{"Email", "victim@example.org"}})).Ok());
        const std::vector<std::string> mails = WaitForMails(folder.Path(), before + 1);
        return mails.size() > before ? CodeIn(mails.back()) : "";
    };
    const auto reset = [](ServiceHttp& from, const std::string& code, const std::string& password) {
        return from.Post("/v1/account/reset-password",
                         Json::Object({{"Email", "victim@example.org"}, {"Code", code}, {"Password", password}}));
    };
    ASSERT_TRUE(reset(newDevice, mailedCode(newDevice), "newsecret").Ok()) << "held by the wrong passwords";
    EXPECT_TRUE(newDevice.Post("/v1/login/email", Credentials("victim@example.org", "newsecret")).Ok());
    ServiceHttp elsewhere(service.Port(), "127.0.0.3");
    EXPECT_TRUE(elsewhere.Post("/v1/login/email", Credentials("victim@example.org", "newsecret")).Ok())
        << "the reset ends the account's hold";

    // A stranger's wrong codes while the player's code waits in the mail hold back the stranger, and use none of the
    // code's tries.
    const std::string code = mailedCode(newDevice);
    bool held = false;
    for (int g = 0; g < 12 && !held; ++g) {
        const ServiceReply reply = stranger.Post(
            "/v1/account/reset-password",
            Json::Object(
                {{"Email", "victim@example.org"}, {"Code", fmt::format("{:08}", g)}, {"Password", "x1234567"}}));
        held = reply.Error() == "SignInHeld";
    }
    ASSERT_TRUE(held);
    EXPECT_TRUE(reset(newDevice, code, "thirdsecret").Ok()) << "the reset from the account's own address";
}

// Strangers who guess wrong at an address's reset codes hold back each of their own addresses and nobody else: not a
// player who asks for a code from an address that the account has never used, nor a stranger on another address.
// Only the caller's own wrong codes hold it, whether or not it asked for the code.
TEST_P(AccountAttacksTest, WrongResetCodesHoldBackOnlyTheAddressThatSentThem) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    const auto reset = [](ServiceHttp& from, const std::string& code) {
        return from.Post("/v1/account/reset-password",
                         Json::Object({{"Email", "victim@example.org"}, {"Code", code}, {"Password", "newsecret"}}));
    };
    const auto guessUntilHeld = [&](ServiceHttp& from) {
        std::vector<std::string> answers;
        for (int g = 0; g < 12 && (answers.empty() || answers.back() != "SignInHeld"); ++g)
            answers.push_back(reset(from, fmt::format("9{:07}", g)).Error());
        return answers;
    };
    const auto askForTheMail = [&](ServiceHttp& from) {
        const size_t before = MailsIn(folder.Path()).size();
        EXPECT_TRUE(from.Post("/v1/account/recovery-email", Json::Object({{"Email", "victim@example.org"}})).Ok());
        const std::vector<std::string> mails = WaitForMails(folder.Path(), before + 1);
        return mails.size() > before ? CodeIn(mails.back()) : "";
    };
    ServiceHttp stranger(service.Port(), "127.0.0.2");
    ASSERT_EQ(guessUntilHeld(stranger).back(), "SignInHeld");

    ServiceHttp newDevice(service.Port(), "127.0.0.5");
    const std::string code = askForTheMail(newDevice);
    EXPECT_EQ(reset(stranger, code).Error(), "SignInHeld") << "the right code from the held address";
    const ServiceReply mine = reset(newDevice, code);
    EXPECT_TRUE(mine.Ok()) << mine.text;

    ServiceHttp asker(service.Port(), "127.0.0.6");
    const std::string mailed = askForTheMail(asker);
    ASSERT_EQ(mailed.size(), 8u);
    const std::vector<std::string> answers = guessUntilHeld(asker);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "InvalidAccountCode"), 5);
    EXPECT_EQ(answers.size(), 6u);
    ServiceHttp another(service.Port(), "127.0.0.7");
    EXPECT_EQ(reset(another, "80000100").Error(), "InvalidAccountCode") << "the asker's guesses held nobody else";
    const ServiceReply owners = reset(newDevice, mailed);
    EXPECT_TRUE(owners.Ok()) << "the player's code, after the asker's wrong ones: " << owners.text;
}

// Asks to bind `email` to the guest's account and brings back the code that its mail tells.
std::string AskForACode(ServiceHttp& from, const std::string& dataDir, const std::string& ticket,
                        const std::string& email) {
    const size_t before = MailsTo(dataDir, email).size();
    const Json asked = Json::Object({{"Email", email}, {"Password", "secret12"}, {"Username", "x"}});
    if (!from.Post("/v1/account/add-username-password", asked, ticket).Ok()) return "";
    std::vector<std::string> mails;
    for (int wait = 0; wait < 1500 && mails.size() <= before; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mails = MailsTo(dataDir, email);
    }
    return mails.size() > before ? CodeIn(mails.back()) : "";
}

// Guesses at an address's code from an account that never asked for it can be no guess at any code: they hold back
// only the account that sends them, and the owner's right code binds.
TEST_P(AccountAttacksTest, GuessesFromAnAccountThatNeverAskedHoldBackOnlyIt) {
    const auto confirm = [&](ServiceHttp& from, const std::string& ticket, const std::string& email,
                             const std::string& code) {
        return from.Post("/v1/account/confirm-email", Json::Object({{"Email", email}, {"Code", code}}), ticket);
    };
    const auto owner = http.SignInGuest("guest_7700000000000001");
    const std::string code = AskForACode(http, folder.Path(), owner.ticket, "victim@example.org");
    ASSERT_EQ(code.size(), 8u);
    const std::string wrong = code == "00000000" ? "00000001" : "00000000";
    ServiceHttp strangerFrom(service.Port(), "127.0.0.20");
    const auto stranger = strangerFrom.SignInGuest("guest_7700000000000002");
    std::vector<std::string> answers;
    for (int g = 0; g < 7; ++g)
        answers.push_back(confirm(strangerFrom, stranger.ticket, "victim@example.org", wrong).Error());
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "InvalidAccountCode"), 5);
    EXPECT_EQ(answers.back(), "SignInHeld") << "the stranger's own account is held";
    const ServiceReply bound = confirm(http, owner.ticket, "victim@example.org", code);
    EXPECT_TRUE(bound.Ok()) << bound.text;

    // 30 guests on 30 addresses that never asked for the address each send a wrong code for it, and a second owner's
    // right code still binds another address at once.
    const auto second = http.SignInGuest("guest_7700000000000003");
    const std::string secondCode = AskForACode(http, folder.Path(), second.ticket, "second@example.org");
    ASSERT_EQ(secondCode.size(), 8u);
    for (int i = 0; i < 30; ++i) {
        ServiceHttp from(service.Port(), "127.0.0." + std::to_string(i + 30));
        const auto guest = from.SignInGuest(fmt::format("guest_77{:014}", i + 10));
        EXPECT_EQ(confirm(from, guest.ticket, "second@example.org", fmt::format("9{:07}", i)).Error(),
                  "InvalidAccountCode");
    }
    const ServiceReply secondBound = confirm(http, second.ticket, "second@example.org", secondCode);
    EXPECT_TRUE(secondBound.Ok()) << secondBound.text;
}

// A stolen ticket does not delete a protected account: the deletion asks for its password, and wrong ones are guesses
// that the account's limit holds back. A guest's ticket is all that its account has, and deletes it.
TEST_P(AccountAttacksTest, AProtectedAccountIsDeletedOnlyWithItsPassword) {
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    ASSERT_TRUE(http.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Ok()) << "its own address";
    ServiceHttp thief(service.Port(), "127.0.0.2");
    const auto deletion = [&](ServiceHttp& from, const std::string& password) {
        Json parameter = Json::Object({{"tenjinAnalyticsInstallationId", ""}, {"tenjinCustomerUserId", ""}});
        if (!password.empty()) parameter.Set("password", password);
        return from.Call("DeleteMyAccount", parameter, victim.ticket).body["FunctionResult"];
    };
    EXPECT_EQ(deletion(thief, "")["error"].AsString(), "password_required");
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(deletion(thief, fmt::format("wrong-{}", g))["error"].AsString(), "wrong_password");
    const Json heldBack = deletion(thief, "secret12");
    EXPECT_EQ(heldBack["error"].AsString(), "too_many_attempts");
    EXPECT_FALSE(heldBack["success"].AsBool());
    EXPECT_FALSE(heldBack["retryable"].AsBool());
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), victim.ticket).Ok()) << "the account lives";

    const Json deleted = deletion(http, "secret12");
    EXPECT_TRUE(deleted["success"].AsBool()) << deleted.Dump();
    EXPECT_FALSE(deleted["jobReceiptId"].AsString().empty());
    EXPECT_EQ(http.Post("/v1/time", Json::Object(), victim.ticket).Error(), "InvalidSessionTicket");

    const auto guest = http.SignInGuest("guest_00112233445566bb");
    const Json guestDeleted = http.Call("DeleteMyAccount", Json::Object(), guest.ticket).body["FunctionResult"];
    EXPECT_TRUE(guestDeleted["success"].AsBool()) << guestDeleted.Dump();
}

// A thief who knew the password signs in from an address of its own and links a device; the player resets the
// password by the mailed code. The thief's device and ticket then read nothing of the account, and the player's own
// device is refused rather than made a new guest, until it signs in with the address and the new password.
TEST_P(AccountAttacksTest, AThiefsDeviceDoesNotOutliveTheOwnersReset) {
    const auto owner = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), owner.ticket, "victim@example.org", "secret12").Ok());
    ServiceHttp thief(service.Port(), "127.0.0.40");
    const std::string stolen =
        thief.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).body["SessionTicket"].AsString();
    const auto link = [&](ServiceHttp& from, const std::string& ticket, const char* device, const char* password) {
        Json body = Json::Object({{"CustomId", device}});
        if (*password) body.Set("Password", password);
        return from.Post("/v1/account/link-custom-id", body, ticket);
    };
    EXPECT_EQ(link(thief, stolen, "guest_7e1e0000000000aa", "").Error(), "InvalidEmailOrPassword") << "a ticket alone";
    ASSERT_TRUE(link(thief, stolen, "guest_7e1e0000000000aa", "secret12").Ok());
    const auto info = [&](ServiceHttp& from, const std::string& ticket) {
        return from.Post("/v1/account/info", Json::Object({{"PlayFabId", owner.playerId}}), ticket);
    };
    const auto device = [&](ServiceHttp& from, const char* customId) {
        return from.Post("/v1/login/custom-id", Json::Object({{"CustomId", customId}, {"CreateAccount", true}}));
    };
    const ServiceReply before = device(thief, "guest_7e1e0000000000aa");
    ASSERT_EQ(before.body["PlayFabId"].AsString(), owner.playerId);
    ASSERT_EQ(
        info(thief, before.body["SessionTicket"].AsString()).body["AccountInfo"]["PrivateInfo"]["Email"].AsString(),
        "victim@example.org");

    const size_t mailed = MailsIn(folder.Path()).size();
    ASSERT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", "victim@example.org"}})).Ok());
    const std::vector<std::string> mails = WaitForMails(folder.Path(), mailed + 1);
    ASSERT_GT(mails.size(), mailed);
    ASSERT_TRUE(http.Post("/v1/account/reset-password", Json::Object({{"Email", "victim@example.org"},
                                                                      {"Code", CodeIn(mails.back())},
                                                                      {"Password", "newsecret"}}))
                    .Ok());

    for (const char* customId : {"guest_7e1e0000000000aa", "guest_00112233445566aa"}) {
        const ServiceReply refused = device(thief, customId);
        EXPECT_EQ(refused.Error(), "DeviceLinkCut") << customId;
        EXPECT_TRUE(refused.body["SessionTicket"].AsString().empty()) << customId;
        EXPECT_TRUE(refused.body["PlayFabId"].AsString().empty()) << customId << ": signed in, or made a new guest";
    }
    EXPECT_EQ(info(thief, before.body["SessionTicket"].AsString()).Error(), "InvalidSessionTicket");
    EXPECT_EQ(info(thief, stolen).Error(), "InvalidSessionTicket");
    EXPECT_EQ(thief.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Error(),
              "InvalidEmailOrPassword");

    const std::string mine =
        http.Post("/v1/login/email", Credentials("victim@example.org", "newsecret")).body["SessionTicket"].AsString();
    ASSERT_TRUE(link(http, mine, "guest_00112233445566aa", "newsecret").Ok());
    EXPECT_EQ(device(http, "guest_00112233445566aa").body["PlayFabId"].AsString(), owner.playerId)
        << "the player's own device, on the account that it always had";
    EXPECT_EQ(device(thief, "guest_7e1e0000000000aa").Error(), "DeviceLinkCut");

    // Nor is the thief's address the account's own any more: its wrong guesses at the player's next reset code are a
    // stranger's, and use up none of the code.
    const size_t mailedAgain = MailsIn(folder.Path()).size();
    ASSERT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", "victim@example.org"}})).Ok());
    const std::vector<std::string> again = WaitForMails(folder.Path(), mailedAgain + 1);
    ASSERT_GT(again.size(), mailedAgain);
    const std::string code = CodeIn(again.back());
    const auto resetWith = [&](ServiceHttp& from, const std::string& tried) {
        return from.Post("/v1/account/reset-password",
                         Json::Object({{"Email", "victim@example.org"}, {"Code", tried}, {"Password", "thirdsecret"}}));
    };
    for (int g = 0; g < 5; ++g) resetWith(thief, code == "00000000" ? "00000001" : "00000000");
    // Any try that the service counts off the request's path is counted by now.
    ASSERT_TRUE(MailThreadCaughtUp(http, folder.Path()));
    const ServiceReply owners = resetWith(http, code);
    EXPECT_TRUE(owners.Ok()) << owners.text;
}

QV_ON_EVERY_STORE(AccountAttacksTest);

// Two services behind one balancer on one PostgreSQL: guesses sent to each in turn are held back as by one.
TEST(SharedGuessesServiceTest, TwoServicesOnOneDatabaseHoldGuessesBackTogether) {
    TempFolder folder;
    TempFolder otherFolder;
    const std::string clock = StoppedClockIn(otherFolder);
    PostgresCluster cluster;
    ServiceProcess service({folder.Path(), cluster.Url(), {"--clock-file", clock}});
    ServiceProcess other({otherFolder.Path(), cluster.Url(), {"--clock-file", clock}});
    ServiceHttp http(service.Port());
    const auto victim = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), victim.ticket, "victim@example.org", "secret12").Ok());
    ServiceHttp first(service.Port(), "127.0.0.2");
    ServiceHttp second(other.Port(), "127.0.0.3");
    int judged = 0;
    for (int g = 0; g < 10; ++g) {
        ServiceHttp& to = g % 2 ? second : first;
        if (to.Post("/v1/login/email", Credentials("victim@example.org", "wrong-" + std::to_string(g))).Error() ==
            "InvalidEmailOrPassword") {
            ++judged;
        }
    }
    EXPECT_EQ(judged, 5) << "guesses judged of 10 sent to two services in turn (each counting apart judged all ten)";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Until the crowd's calls are turned away, which shows it at its limit however slowly its threads started.
bool CrowdTurnedAway(const std::atomic<int>& refused) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (refused == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return refused > 0;
}

// Sign-ins by password from many connections at once wait for the few threads that hash, or are turned away; the
// other calls find workers free and answer at once. Had the crowd taken the workers, a call would wait behind its
// hashes, so the measure of "at once" is a hash on this machine; and each time is the service's own, from the
// request's arrival to its answer, which the crowd's threads beside the test's own do not blur.
TEST(PasswordHashingTest, ACrowdOfSignInsLeavesTheOtherCallsTheirWorkers) {
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service({folder.Path(), "", {"--address-rate", "0"}, errors});
    ServiceHttp http(service.Port());
    const auto player = http.SignInGuest("guest_00112233445566aa");
    const auto timesOf = [&](const std::vector<std::string>& requestIds) {
        std::vector<double> times;
        for (const std::string& id : requestIds) times.push_back(AnsweredInMs(errors, id).value_or(1e9));
        return times;
    };
    std::vector<std::string> alone;
    for (int i = 0; i < 3; ++i) {
        alone.push_back(http.Post("/v1/login/email", Json::Object({{"Email", fmt::format("alone{}@example.org", i)},
                                                                   {"Password", "secret12"}}))
                            .requestId);
    }
    const double hashMs = Median(timesOf(alone));
    std::atomic<bool> done = false;
    std::atomic<int> refused = 0;
    std::vector<std::thread> crowd;
    for (int c = 0; c < 48; ++c) {
        crowd.emplace_back([&, c] {
            ServiceHttp mine(service.Port());
            for (int i = 0; !done; ++i) {
                const ServiceReply reply = mine.Post(
                    "/v1/login/email",
                    Json::Object({{"Email", fmt::format("n{}-{}@example.org", c, i)}, {"Password", "secret12"}}));
                if (reply.Error() == "rate_limited") ++refused;
            }
        });
    }
    EXPECT_TRUE(CrowdTurnedAway(refused));
    std::vector<std::string> calls;
    for (int i = 0; i < 30; ++i) {
        const ServiceReply reply = http.Post("/v1/time", Json::Object(), player.ticket);
        EXPECT_TRUE(reply.Ok());
        calls.push_back(reply.requestId);
    }
    done = true;
    for (std::thread& thread : crowd) thread.join();
    EXPECT_LT(Median(timesOf(calls)), hashMs / 2) << "the median of /v1/time in ms, beside a sign-in by password alone";
}

// Guest accounts of one address that ask again and again to protect themselves, each asking for a password's hash,
// are held to the address's sign-ins and to its share of the hashing queue, so that the queue keeps room for a sign-in
// by password from elsewhere, however slowly this machine hashes.
TEST(PasswordHashingTest, ProtectionsAskedFromOneAddressLeaveASignInFromAnotherItsHash) {
    TempFolder folder;
    ServiceProcess service({folder.Path(), "", {}});
    ServiceHttp http(service.Port());
    const auto owner = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(ProtectAccount(http, folder.Path(), owner.ticket, "owner@example.org", "secret12").Ok());
    std::vector<std::string> tickets;
    for (int i = 0; i < 32; ++i) tickets.push_back(http.SignInGuest(fmt::format("guest_77{:014}", i)).ticket);

    std::atomic<bool> done = false;
    std::atomic<int> refused = 0;
    std::vector<std::thread> crowd;
    for (int c = 0; c < 32; ++c) {
        crowd.emplace_back([&, c] {
            ServiceHttp from(service.Port(), "127.0.0.2");
            const Json body = Json::Object(
                {{"Email", fmt::format("crowd{}@example.org", c)}, {"Password", "secret12"}, {"Username", "crowd"}});
            while (!done) {
                if (from.Post("/v1/account/add-username-password", body, tickets[c]).Error() == "rate_limited") {
                    ++refused;
                }
            }
        });
    }
    EXPECT_TRUE(CrowdTurnedAway(refused));
    ServiceHttp elsewhere(service.Port(), "127.0.0.3");
    int signedIn = 0;
    for (int i = 0; i < 5; ++i) {
        const ServiceReply reply =
            elsewhere.Post("/v1/login/email", Json::Object({{"Email", "owner@example.org"}, {"Password", "secret12"}}));
        if (reply.Ok()) ++signedIn;
    }
    done = true;
    for (std::thread& thread : crowd) thread.join();
    EXPECT_EQ(signedIn, 5) << "sign-ins by password that found a place in the hashing queue";
}

// The stores themselves refuse a NUL alike, whoever asks.
class StoreNulTest : public EveryStoreTest {};

TEST_P(StoreNulTest, BothStoresRefuseATextWithANul) {
    AddPlayer("P1");
    EXPECT_THROW(store->Begin()->FindPlayerByCustomId(WithNul("P", "1")), service::StoreValueRefused);
    EXPECT_THROW(store->Begin()->InsertCustomId(WithNul("guest_1", "x"), "P1"), service::StoreValueRefused);
}

QV_ON_EVERY_STORE(StoreNulTest);

}  // namespace
}  // namespace qv::test
