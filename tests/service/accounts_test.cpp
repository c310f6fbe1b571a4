/*
 * Drives the account endpoints of a running service over HTTP and checks the replies by status and
 * error name. A test usually signs in a guest, posts JSON with that guest's ticket, and then tries
 * the same account by another way in. Codes are taken from the mails found in the fixture's
 * folder, so a test that needs one waits until the expected number of mails is there. Protecting
 * an account leaves one confirmation mail behind, which is why later mails are counted from two
 * and read from index 1. The last fixture stops the service's clock, so that a limit on new
 * accounts can be filled exactly.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "base/date_time.h"
#include "mail_folder.h"
#include "running_service.h"
#include "support/wall_time.h"

namespace qv::test {
namespace {

using AccountsTest = ServiceTest;

// The same body serves both to protect an account and to sign in by e-mail. The username is fixed,
// so that cases differ by address and password alone.
Json Credentials(const std::string& email, const std::string& password) {
    return Json::Object({{"Email", email}, {"Password", password}, {"Username", "qvtester"}});
}

// Signing in twice with one id must find the account that the first call made: same player, but a
// fresh ticket of 64 characters.
TEST_F(AccountsTest, AGuestIdMakesItsAccountOnceAndSignsInToItAfterwards) {
    const auto first = http.SignInGuest("guest_00112233445566aa");
    const auto again = http.SignInGuest("guest_00112233445566aa");
    EXPECT_TRUE(first.newlyCreated);
    EXPECT_FALSE(again.newlyCreated);
    EXPECT_EQ(first.playerId, again.playerId);
    EXPECT_EQ(first.ticket.size(), 64u);
    EXPECT_NE(first.ticket, again.ticket);

    // With CreateAccount false an id that no account has is an error; with true, the same request
    // would make a guest.
    const ServiceReply unknown = http.Post(
        "/v1/login/custom-id", Json::Object({{"CustomId", "guest_ffffffffffffffff"}, {"CreateAccount", false}}));
    EXPECT_EQ(unknown.Error(), "AccountNotFound");
}

// Wants the folder as well as the ticket because the code to confirm comes by mail. Tests below
// count on exactly one mail for each account protected here.
ServiceReply Protect(ServiceHttp& http, const std::string& dataDir, const std::string& ticket, const std::string& email,
                     const std::string& password) {
    return ProtectAccount(http, dataDir, ticket, email, password);
}

// Walks the whole way by hand, where other tests call Protect: ask, read the mailed code, confirm,
// sign in by e-mail, then link a second device.
TEST_F(AccountsTest, AProtectedAccountSignsInByEmailAndLinksANewDevice) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(
        http.Post("/v1/account/add-username-password", Credentials("Someone@Example.org ", "secret12"), guest.ticket)
            .Ok());
    // The password is right here, yet the answer is the one for a wrong password, so it does not
    // tell that a confirmation is pending.
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("someone@example.org", "secret12")).Error(),
              "InvalidEmailOrPassword")
        << "the address is bound only once its code comes back";
    const std::vector<std::string> mails = WaitForMails(folder.Path(), 1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_NE(mails[0].find("To: someone@example.org\r\n"), std::string::npos);
    const std::string code = CodeIn(mails[0]);
    ASSERT_EQ(code.size(), 8u) << mails[0];
    const auto confirm = [&](const std::string& email, const std::string& tried) {
        return http.Post("/v1/account/confirm-email", Json::Object({{"Email", email}, {"Code", tried}}), guest.ticket);
    };
    // The wrong code must differ from the real one whatever that is: if the mail says 00000000,
    // 00000001 is tried instead.
    EXPECT_EQ(confirm("someone@example.org", code == "00000000" ? "00000001" : "00000000").Error(),
              "InvalidAccountCode");
    // A code belongs to the address it was mailed to. This failure and the one before leave it
    // usable, as the next line confirms with it.
    EXPECT_EQ(confirm("other@example.org", code).Error(), "InvalidAccountCode");
    ASSERT_TRUE(confirm("someone@example.org", code).Ok());
    EXPECT_EQ(confirm("someone@example.org", code).Error(), "InvalidAccountCode") << "a code works once";

    const ServiceReply wrong = http.Post("/v1/login/email", Credentials("someone@example.org", "secret13"));
    EXPECT_EQ(wrong.Error(), "InvalidEmailOrPassword");
    // An unknown address and a wrong password get the same error, so the reply does not reveal
    // which addresses have accounts.
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("nobody@example.org", "secret12")).Error(),
              "InvalidEmailOrPassword");

    // Signing in by e-mail must lead to the guest's own player id: protecting adds a way in and
    // keeps the account.
    const ServiceReply signedIn = http.Post("/v1/login/email", Credentials("someone@example.org", "secret12"));
    ASSERT_TRUE(signedIn.Ok()) << signedIn.text;
    EXPECT_EQ(signedIn.body["PlayFabId"].AsString(), guest.playerId);
    const std::string ticket = signedIn.body["SessionTicket"].AsString();
    // The ticket is valid and the id is free, so the missing password is the one reason left to
    // refuse. The next request differs from this one by the password alone.
    EXPECT_EQ(http.Post("/v1/account/link-custom-id",
                        Json::Object({{"CustomId", "guest_99887766554433bb"}, {"ForceLink", false}}), ticket)
                  .Error(),
              "InvalidEmailOrPassword")
        << "a protected account links a device only with its password";
    ASSERT_TRUE(http.Post("/v1/account/link-custom-id",
                          Json::Object(
                              {{"CustomId", "guest_99887766554433bb"}, {"ForceLink", false}, {"Password", "secret12"}}),
                          ticket)
                    .Ok());
    // The id just linked signs in with no password and reaches the old player instead of making a
    // new guest.
    EXPECT_EQ(http.SignInGuest("guest_99887766554433bb").playerId, guest.playerId);

    // The password and the code are kept only as their hashes.
    std::string everything;
    // Reads the regular files directly in the folder and does not go down into subfolders. A mail
    // lying at this level would make the check for the code fail, since its text contains the
    // code.
    for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        everything += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(everything.find("secret12"), std::string::npos);
    EXPECT_EQ(everything.find(code), std::string::npos);
    // Guards the two checks above: they would also pass if nothing had been read. Finding the
    // hash's prefix proves that the stored passwords were in the text searched.
    EXPECT_NE(everything.find("$argon2id$"), std::string::npos);
}

// A thief who knew the password links a device; the player resets the password with the mailed code. Every device
// linked before the reset is refused until it signs in with the new password (none is made a new guest), and a device
// linked with the new password lasts until the next reset.
TEST_F(AccountsTest, AResetCutsEveryDeviceLinkedBeforeIt) {
    const auto owner = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(Protect(http, folder.Path(), owner.ticket, "victim@example.org", "secret12").Ok());
    // Signs in by password first and links with the ticket from that sign-in, so one call proves
    // the password twice. With a wrong password there is no ticket to link with.
    const auto link = [&](const std::string& password, const std::string& customId) {
        const ServiceReply signedIn = http.Post("/v1/login/email", Credentials("victim@example.org", password));
        return http.Post("/v1/account/link-custom-id", Json::Object({{"CustomId", customId}, {"Password", password}}),
                         signedIn.body["SessionTicket"].AsString());
    };
    ASSERT_TRUE(link("secret12", "guest_7e1e000000000001").Ok());
    EXPECT_EQ(http.SignInGuest("guest_7e1e000000000001").playerId, owner.playerId);
    // Goes through a full reset by mail and returns the reply to its last step.
    const auto reset = [&](const std::string& password) {
        // Counted before the request; counted after it, the new mail might already be included and
        // the wait would be for one too many. The last mail in the list is then taken as the new
        // one.
        const size_t before = MailsIn(folder.Path()).size();
        EXPECT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", "victim@example.org"}})).Ok());
        const std::vector<std::string> mails = WaitForMails(folder.Path(), before + 1);
        const std::string code = mails.size() > before ? CodeIn(mails.back()) : "";
        return http.Post("/v1/account/reset-password",
                         Json::Object({{"Email", "victim@example.org"}, {"Code", code}, {"Password", password}}));
    };
    ASSERT_TRUE(reset("newsecret").Ok());
    // CreateAccount is true, which would make a guest of an unknown id. A refusal therefore shows
    // that the service still remembers the cut link.
    const auto deviceSignIn = [&](const std::string& customId) {
        return http.Post("/v1/login/custom-id", Json::Object({{"CustomId", customId}, {"CreateAccount", true}}));
    };
    // The reset cuts the owner's first device as well as the one linked later: the service makes
    // no difference between them.
    for (const char* device : {"guest_7e1e000000000001", "guest_00112233445566aa"}) {
        const ServiceReply refused = deviceSignIn(device);
        EXPECT_EQ(refused.status, 403) << device;
        EXPECT_EQ(refused.Error(), "DeviceLinkCut") << device;
        EXPECT_TRUE(refused.body["SessionTicket"].AsString().empty());
    }
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("victim@example.org", "secret12")).Error(),
              "InvalidEmailOrPassword")
        << "the old password";

    // A device id not used before, linked with the new password, so it comes after the reset and
    // must work.
    ASSERT_TRUE(link("newsecret", "guest_00112233445566cc").Ok());
    const ServiceReply again = deviceSignIn("guest_00112233445566cc");
    EXPECT_EQ(again.body["PlayFabId"].AsString(), owner.playerId) << again.text;
    // A sign-in with the new password restores the device that made it, not the others cut by the
    // same reset.
    EXPECT_EQ(deviceSignIn("guest_7e1e000000000001").Error(), "DeviceLinkCut") << "still, after another's proof";
    ASSERT_TRUE(reset("thirdsecret").Ok());
    EXPECT_EQ(deviceSignIn("guest_00112233445566cc").Error(), "DeviceLinkCut") << "the next reset cuts it too";
}

TEST_F(AccountsTest, ProtectingRefusesWhatTheGameMapsToItsOwnMessages) {
    const auto first = http.SignInGuest("guest_00112233445566aa");
    const auto second = http.SignInGuest("guest_00112233445566bb");
    // Gives the first account its address, which the first case in the table needs for its
    // refusal.
    ASSERT_TRUE(Protect(http, folder.Path(), first.ticket, "a@b.org", "secret12").Ok());
    // Each case has one thing wrong, so the error can have one cause. In order: an account that
    // already has an address, a domain without a dot, nothing before the "@", two "@" signs, a
    // password of 5 characters, one of 101, and one of 8 that begins with two NUL characters.
    const struct {
        Json body;
        std::string ticket;
        const char* error;
    } cases[] = {
        {Credentials("c@d.org", "secret12"), first.ticket, "AccountAlreadyLinked"},
        {Credentials("c@dorg", "secret12"), second.ticket, "InvalidEmailAddress"},
        {Credentials("@d.org", "secret12"), second.ticket, "InvalidEmailAddress"},
        {Credentials("victim+@attacker.org@d.org", "secret12"), second.ticket, "InvalidEmailAddress"},
        {Credentials("c@d.org", "five5"), second.ticket, "InvalidPassword"},
        {Credentials("c@d.org", std::string(101, 'x')), second.ticket, "InvalidPassword"},
        {Credentials("c@d.org", std::string(2, '\0') + "secret"), second.ticket, "InvalidParams"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(http.Post("/v1/account/add-username-password", test.body, test.ticket).Error(), test.error)
            << test.body.Dump();
    }
    // The requests above were all refused, so the second account is still a plain guest. What
    // stops the link is that the id already belongs to the first account.
    const ServiceReply claimed =
        http.Post("/v1/account/link-custom-id", Json::Object({{"CustomId", "guest_00112233445566aa"}}), second.ticket);
    EXPECT_EQ(claimed.Error(), "LinkedIdentifierAlreadyClaimed");
}

// An address that would read otherwise than it is, in a mail's header, the log or on a screen, is no address: a C1
// control (U+009B starts a terminal's command), a direction override, a byte that is no part of a character.
TEST_F(AccountsTest, AnAddressWithAControlOrADirectionMarkIsRefusedClearly) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    // Some literals are split because a hex escape takes in all hex digits after it: "\x9b"
    // followed directly by "31m" would be read as one escape, \x9b31. The last two entries hold a
    // lone byte 0x9b, which cannot begin a UTF-8 character, and the ASCII control 0x7f.
    for (const char* email : {"c@ex\xc2\x9b"
                              "31m.org",
                              "c\xc2\x85@d.org",
                              "moc.\xe2\x80\xae"
                              "c@d.org",
                              "c@d.org\xe2\x81\xa6", "c@d\xe2\x80\x8e.org", "c@d\x9b.org", "c@d\x7f.org"}) {
        const ServiceReply protect =
            http.Post("/v1/account/add-username-password", Credentials(email, "secret12"), guest.ticket);
        EXPECT_EQ(protect.status, 400) << email;
        EXPECT_EQ(protect.Error(), "InvalidEmailAddress") << email;
        // The recovery request needs no ticket, so it must check the address by itself, with the
        // same result as protecting.
        const ServiceReply reset = http.Post("/v1/account/recovery-email", Json::Object({{"Email", email}}));
        EXPECT_EQ(reset.status, 400) << email;
        EXPECT_EQ(reset.Error(), "InvalidEmailAddress") << email;
    }
    // The counterpart to the refusals: the same guest succeeds with an "ö" before the "@" and a
    // "ü" after it, so bytes above 0x7f are not refused as such.
    EXPECT_TRUE(Protect(http, folder.Path(), guest.ticket,
                        "j\xc3\xb6rg@b\xc3\xbc"
                        "cher.example",
                        "secret12")
                    .Ok())
        << "letters beyond ASCII are letters";
}

// Asking for an address that protects another account answers as for a free one; the mail tells its owner, with no
// code, so the address cannot be confirmed.
TEST_F(AccountsTest, AnAddressInUseIsAnsweredAsAFreeOneAndNeverBound) {
    const auto owner = http.SignInGuest("guest_00112233445566aa");
    const auto other = http.SignInGuest("guest_00112233445566bb");
    ASSERT_TRUE(Protect(http, folder.Path(), owner.ticket, "a@b.org", "secret12").Ok());
    // The same guest asks for the address in use and then for a free one. Whole reply texts are
    // compared, since any difference would tell that the first address has an account.
    const ServiceReply taken =
        http.Post("/v1/account/add-username-password", Credentials("a@b.org", "secret34"), other.ticket);
    const ServiceReply free =
        http.Post("/v1/account/add-username-password", Credentials("e@f.org", "secret34"), other.ticket);
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.text, free.text);
    // Three mails: the owner's confirmation from Protect, the notice to the owner, and the code
    // sent to the free address.
    const std::vector<std::string> mails = WaitForMails(folder.Path(), 3);
    ASSERT_EQ(mails.size(), 3u);
    const auto toOwner = std::find_if(mails.begin() + 1, mails.end(),
                                      [](const std::string& mail) { return mail.find("To: a@b.org") == 0; });
    ASSERT_NE(toOwner, mails.end());
    EXPECT_EQ(CodeIn(*toOwner), "");
    // The request must not have touched the owner's password either: the stranger's does not sign
    // in, and the old one still does.
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("a@b.org", "secret34")).Error(), "InvalidEmailOrPassword");
    EXPECT_TRUE(http.Post("/v1/login/email", Credentials("a@b.org", "secret12")).Ok());
}

TEST_F(AccountsTest, APasswordIsCountedInTheGamesCharactersNotInBytes) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    std::string cyrillic;
    for (int i = 0; i < 60; ++i) cyrillic += "ж";  // 120 bytes, 60 characters
    // A limit counted in bytes would refuse this password: it has 120 bytes, and 101 one-byte
    // characters are already too many in the refusals tested above.
    ASSERT_TRUE(Protect(http, folder.Path(), guest.ticket, "a@b.org", cyrillic).Ok());
    EXPECT_TRUE(http.Post("/v1/login/email", Credentials("a@b.org", cyrillic)).Ok());
}

// The reset ends every session of the account, so that whoever held a ticket (a thief too) must sign in again, with the
// new password.
TEST_F(AccountsTest, AForgottenPasswordIsResetWithTheCodeThatTheMailTellsAndEndsEverySessionOfTheAccount) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(Protect(http, folder.Path(), guest.ticket, "someone@example.org", "secret12").Ok());
    // A second session of the same account, opened by password, so that the reset has two tickets
    // to end: this one and the guest's.
    const ServiceReply elsewhere = http.Post("/v1/login/email", Credentials("someone@example.org", "secret12"));
    ASSERT_TRUE(elsewhere.Ok());
    const auto stranger = http.SignInGuest("guest_00112233445566bb");
    const auto mail = [&](const char* email) {
        return http.Post("/v1/account/recovery-email", Json::Object({{"Email", email}, {"TitleId", "QV"}}));
    };
    const ServiceReply playing = mail("Someone@example.org");
    const ServiceReply notPlaying = mail("other@example.org");
    EXPECT_TRUE(playing.Ok());
    // Equal texts keep the reply from telling whether an address has an account. A malformed
    // address may get an error, as that depends on its form alone.
    EXPECT_EQ(playing.text, notPlaying.text);
    EXPECT_EQ(mail("nobody").Error(), "InvalidEmailAddress");

    const std::vector<std::string> mails = WaitForMails(folder.Path(), 2);
    ASSERT_EQ(mails.size(), 2u) << "one mail for the address that plays, none for the other";
    EXPECT_EQ(mails[1].find("To: someone@example.org\r\n"), 0u);
    EXPECT_NE(mails[1].find(guest.playerId), std::string::npos);
    const std::string code = CodeIn(mails[1]);
    ASSERT_EQ(code.size(), 8u);
    const auto reset = [&](const std::string& email, const std::string& tried, const std::string& password) {
        return http.Post("/v1/account/reset-password",
                         Json::Object({{"Email", email}, {"Code", tried}, {"Password", password}}));
    };
    // A password that is too short is refused without using up the code, which still resets the
    // password further down.
    EXPECT_EQ(reset("someone@example.org", code, "short").Error(), "InvalidPassword");
    EXPECT_EQ(reset("other@example.org", code, "newsecret").Error(), "InvalidAccountCode");
    EXPECT_EQ(reset("someone@example.org", code == "12345678" ? "87654321" : "12345678", "newsecret").Error(),
              "InvalidAccountCode");
    // A small request that needs a valid session, used to find out whether a ticket still works.
    const auto time = [&](const std::string& ticket) { return http.Post("/v1/time", Json::Object(), ticket); };
    EXPECT_TRUE(time(elsewhere.body["SessionTicket"].AsString()).Ok()) << "a wrong code ends nothing";
    ASSERT_TRUE(reset("someone@example.org", code, "newsecret").Ok());
    EXPECT_EQ(time(guest.ticket).Error(), "InvalidSessionTicket");
    EXPECT_EQ(time(elsewhere.body["SessionTicket"].AsString()).Error(), "InvalidSessionTicket");
    EXPECT_TRUE(time(stranger.ticket).Ok()) << "another account plays on";
    EXPECT_EQ(http.Post("/v1/login/custom-id", Json::Object({{"CustomId", "guest_00112233445566aa"}})).Error(),
              "DeviceLinkCut")
        << "the device signs in with the new password first";
    // The new password is long enough, so the refusal can only be about the code.
    EXPECT_EQ(reset("someone@example.org", code, "another1").Error(), "InvalidAccountCode") << "a code works once";
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("someone@example.org", "secret12")).Error(),
              "InvalidEmailOrPassword");
    EXPECT_TRUE(http.Post("/v1/login/email", Credentials("someone@example.org", "newsecret")).Ok());
}

// From the account's own address, where the player signed in with the password; a stranger's wrong codes spend none
// of the tries (`password_reset_test.cpp`).
TEST_F(AccountsTest, ACodeIsUsedUpByAFewWrongTriesFromTheAccountsOwnAddress) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(Protect(http, folder.Path(), guest.ticket, "someone@example.org", "secret12").Ok());
    ASSERT_TRUE(http.Post("/v1/login/email", Credentials("someone@example.org", "secret12")).Ok());
    ASSERT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", "someone@example.org"}})).Ok());
    const std::vector<std::string> mails = WaitForMails(folder.Path(), 2);
    ASSERT_EQ(mails.size(), 2u);
    const std::string code = CodeIn(mails[1]);
    // Tries 10000000 to 10000004, which have eight digits like a real code. A guess that happens
    // to equal the mailed code is skipped, as it would reset the password.
    for (int i = 0; i < 5; ++i) {
        const std::string wrong = std::to_string(10'000'000 + i);
        if (wrong == code) continue;
        http.Post("/v1/account/reset-password",
                  Json::Object({{"Email", "someone@example.org"}, {"Code", wrong}, {"Password", "newsecret"}}));
    }
    const ServiceReply late =
        http.Post("/v1/account/reset-password",
                  Json::Object({{"Email", "someone@example.org"}, {"Code", code}, {"Password", "newsecret"}}));
    EXPECT_NE(late.status, 200) << "the right code after five wrong ones";
    // The failed reset must leave the account as it was, with its old password.
    EXPECT_TRUE(http.Post("/v1/login/email", Credentials("someone@example.org", "secret12")).Ok());
}

// The refusal of an account that has its address costs no password hash, which a sign-in by password does.
TEST_F(AccountsTest, AnAccountWithAnAddressIsRefusedBeforeAnyHash) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(Protect(http, folder.Path(), guest.ticket, "a@b.org", "secret12").Ok());
    // Adds up eight calls, so that one slow reply weighs less in the comparison. The index gives
    // each call an address of its own.
    const auto timed = [](const auto& call) {
        return WallMilliseconds([&] {
            for (int i = 0; i < 8; ++i) call(i);
        });
    };
    const double refused = timed([&](int i) {
        EXPECT_EQ(http.Post("/v1/account/add-username-password",
                            Credentials("c" + std::to_string(i) + "@d.org", "secret12"), guest.ticket)
                      .Error(),
                  "AccountAlreadyLinked");
    });
    // These addresses have no account, yet the sign-ins must still cost a hash, otherwise there
    // would be nothing to compare with.
    const double hashed = timed(
        [&](int i) { http.Post("/v1/login/email", Credentials("nobody" + std::to_string(i) + "@d.org", "secret12")); });
    // Compares a ratio, not a fixed time, so that the speed of the machine matters little. If the
    // eight sign-ins took 240 ms, the eight refusals would have to stay under 80 ms.
    EXPECT_LT(refused * 3, hashed) << "refusals took " << refused << " ms, sign-ins by password " << hashed << " ms";
}

// Each kind of mail has its share: the confirmation that protected the account spends none of the resets'.
TEST_F(AccountsTest, ARecipientGetsAFewMailsAndThenNoMoreForAWhile) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(Protect(http, folder.Path(), guest.ticket, "someone@example.org", "secret12").Ok());
    // All eight requests are answered with success though not all send a mail, so the limit does
    // not show in the reply.
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", "someone@example.org"}})).Ok());
    }
    ASSERT_TRUE(
        Protect(http, folder.Path(), http.SignInGuest("guest_00112233445566bb").ticket, "other@example.org", "secret12")
            .Ok())
        << "another recipient is not held back";
    // Mails that are not sent cannot be waited for by number. The mail thread must have finished
    // its work before the count means anything.
    ASSERT_TRUE(MailThreadCaughtUp(http, folder.Path()));
    const std::vector<std::string> mails = MailsTo(folder.Path(), "someone@example.org");
    // One confirmation and three of the eight resets make four; the other five requests sent
    // nothing.
    EXPECT_EQ(mails.size(), 4u) << "the confirmation and three resets";
}

// Tags after a "+" reach one mailbox, and share its limit: a guest asking to protect itself with each of them in turn
// mails it no more than the address itself.
TEST_F(AccountsTest, TaggedAddressesOfOneMailboxShareItsLimit) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(http.Post("/v1/account/add-username-password",
                              Credentials("someone+" + std::to_string(i) + "@example.org", "secret12"), guest.ticket)
                        .Ok());
    }
    ASSERT_TRUE(MailThreadCaughtUp(http, folder.Path()));
    std::vector<std::string> mails = MailsIn(folder.Path());
    // Keeps the mails to the tagged addresses alone, so that any other mail in the folder does not
    // count.
    std::erase_if(mails, [](const std::string& mail) { return !mail.starts_with("To: someone+"); });
    // Counted for each tag separately, the limit would let all eight through.
    EXPECT_EQ(mails.size(), 3u);
}

// A moment written once for the service's clock, which then stands still.
struct StoppedClock {
    // Must stay declared before the path: members are initialised in the order of declaration, and
    // the path is built from this folder.
    TempFolder folder;
    std::string path = folder.Path() + "/clock";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the constructor returns.
    StoppedClock() { std::ofstream(path) << DateTime(2026, 12, 28, 12).ToIso() << '\n'; }
};

// The service's clock stands still, so that an address's minute of new accounts refills none while a busy machine
// makes them: at one a second, a burst that took over a second would otherwise have room for one more.
class AccountsOnAStoppedClockTest : protected StoppedClock, public ServiceTest {
protected:
    // StoppedClock is the first base, so the clock file exists before ServiceTest is given its
    // path. Both bases have a folder, so a test of this fixture must say which one it means.
    AccountsOnAStoppedClockTest() : ServiceTest({"--clock-file", StoppedClock::path}) {}
};

// One address makes a burst of accounts and is then told to wait, clearly; its accounts still sign in, and another
// address makes its own.
TEST_F(AccountsOnAStoppedClockTest, AnAddressMakesSoManyAccountsAndIsThenToldToWait) {
    // Connects from an address of its own, so that its new accounts are counted apart from those
    // of other clients.
    ServiceHttp crowd(service.Port(), "127.0.0.2");
    const auto first = crowd.SignInGuest("guest_5500000000000000");
    // Makes 59 more accounts, 60 with the first. The number is padded to 14 digits, so 1 gives
    // guest_5500000000000001, in line with the first id, which stands for 0.
    for (int i = 1; i < 60; ++i) ASSERT_TRUE(crowd.SignInGuest(fmt::format("guest_55{:014}", i)).newlyCreated) << i;
    const ServiceReply refused = crowd.Post(
        "/v1/login/custom-id", Json::Object({{"CustomId", "guest_55ffffffffffffff"}, {"CreateAccount", true}}));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Error(), "rate_limited");
    EXPECT_EQ(refused.body["errorMessage"].AsString(),
              "Too many new accounts from this address; try again in a minute");
    // At 20 a second, 300 ms make room for six more sign-ins, and one is needed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // sign-ins of the address, 20 a second
    EXPECT_EQ(crowd.SignInGuest("guest_5500000000000000").playerId, first.playerId) << "a guest signs in again";
    // The id refused above is still new here, so the refusal left no account behind, and the limit
    // belongs to the address, not to the id.
    EXPECT_TRUE(ServiceHttp(service.Port(), "127.0.0.3").SignInGuest("guest_55ffffffffffffff").newlyCreated);
}

TEST_F(AccountsTest, ASignOutEndsTheSessionOnTheService) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(http.Post("/v1/time", Json::Object(), guest.ticket).Ok());
    ASSERT_TRUE(http.Post("/v1/account/sign-out", Json::Object(), guest.ticket).Ok());
    EXPECT_EQ(http.Post("/v1/time", Json::Object(), guest.ticket).Error(), "InvalidSessionTicket");
    // Signing out needs a live session too, so a second sign-out with the same ticket is refused.
    EXPECT_EQ(http.Post("/v1/account/sign-out", Json::Object(), guest.ticket).Error(), "InvalidSessionTicket");
    // Unlike a password reset, signing out leaves the device linked: the same id gets a working
    // ticket at once.
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), http.SignInGuest("guest_00112233445566aa").ticket).Ok());
}

TEST_F(AccountsTest, DisplayNamesAreUniqueWhateverTheirCase) {
    const auto first = http.SignInGuest("guest_00112233445566aa");
    const auto second = http.SignInGuest("guest_00112233445566bb");
    const auto rename = [&](const std::string& ticket, const char* name) {
        return http.Post("/v1/account/display-name", Json::Object({{"DisplayName", name}}), ticket);
    };
    ASSERT_TRUE(rename(first.ticket, "Aster_7").Ok());
    EXPECT_EQ(rename(second.ticket, "aster_7").Error(), "NameNotAvailable");
    EXPECT_TRUE(rename(first.ticket, "ASTER_7").Ok());  // one's own name in another case
    // Each name breaks one rule: two characters are too few, a digit comes first, there is a space
    // inside, 21 characters are too many.
    for (const char* bad : {"ab", "7aster", "Aster Lee", "Averyveryverylongname"}) {
        EXPECT_EQ(rename(second.ticket, bad).Error(), "InvalidParams") << bad;
    }

    const ServiceReply info =
        http.Post("/v1/account/info", Json::Object({{"PlayFabId", first.playerId}}), first.ticket);
    // The name is unique without regard to case but kept as last written, so the second spelling
    // is returned.
    EXPECT_EQ(info.body["AccountInfo"]["TitleInfo"]["DisplayName"].AsString(), "ASTER_7");
    // Another player's ticket with the first player's id is refused, though the same body worked
    // with the owner's ticket.
    EXPECT_EQ(http.Post("/v1/account/info", Json::Object({{"PlayFabId", first.playerId}}), second.ticket).Error(),
              "InvalidParams");
}

}  // namespace
}  // namespace qv::test
