#include <filesystem>
#include <fstream>

#include "running_service.h"

namespace qv::test {
namespace {

using AccountsTest = ServiceTest;

Json Credentials(const std::string& email, const std::string& password) {
    return Json::Object({{"Email", email}, {"Password", password}, {"Username", "qvtester"}});
}

TEST_F(AccountsTest, AGuestIdMakesItsAccountOnceAndSignsInToItAfterwards) {
    const auto first = http.SignInGuest("guest_00112233445566aa");
    const auto again = http.SignInGuest("guest_00112233445566aa");
    EXPECT_TRUE(first.newlyCreated);
    EXPECT_FALSE(again.newlyCreated);
    EXPECT_EQ(first.playerId, again.playerId);
    EXPECT_EQ(first.ticket.size(), 64u);
    EXPECT_NE(first.ticket, again.ticket);

    const ServiceReply unknown = http.Post(
        "/v1/login/custom-id", Json::Object({{"CustomId", "guest_ffffffffffffffff"}, {"CreateAccount", false}}));
    EXPECT_EQ(unknown.Error(), "AccountNotFound");
}

TEST_F(AccountsTest, AProtectedAccountSignsInByEmailAndLinksANewDevice) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(
        http.Post("/v1/account/add-username-password", Credentials("Someone@Example.org ", "secret12"), guest.ticket)
            .Ok());

    const ServiceReply wrong = http.Post("/v1/login/email", Credentials("someone@example.org", "secret13"));
    EXPECT_EQ(wrong.Error(), "InvalidEmailOrPassword");
    EXPECT_EQ(http.Post("/v1/login/email", Credentials("nobody@example.org", "secret12")).Error(),
              "InvalidEmailOrPassword");

    const ServiceReply signedIn = http.Post("/v1/login/email", Credentials("someone@example.org", "secret12"));
    ASSERT_TRUE(signedIn.Ok()) << signedIn.text;
    EXPECT_EQ(signedIn.body["PlayFabId"].AsString(), guest.playerId);
    const std::string ticket = signedIn.body["SessionTicket"].AsString();
    ASSERT_TRUE(http.Post("/v1/account/link-custom-id",
                          Json::Object({{"CustomId", "guest_99887766554433bb"}, {"ForceLink", false}}), ticket)
                    .Ok());
    EXPECT_EQ(http.SignInGuest("guest_99887766554433bb").playerId, guest.playerId);

    // The password is kept only as its hash.
    std::string everything;
    for (const auto& file : std::filesystem::directory_iterator(folder.Path())) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        everything += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(everything.find("secret12"), std::string::npos);
    EXPECT_NE(everything.find("$argon2id$"), std::string::npos);
}

TEST_F(AccountsTest, ProtectingRefusesWhatTheGameMapsToItsOwnMessages) {
    const auto first = http.SignInGuest("guest_00112233445566aa");
    const auto second = http.SignInGuest("guest_00112233445566bb");
    ASSERT_TRUE(http.Post("/v1/account/add-username-password", Credentials("a@b.org", "secret12"), first.ticket).Ok());
    const struct {
        Json body;
        std::string ticket;
        const char* error;
    } cases[] = {
        {Credentials("a@b.org", "secret12"), second.ticket, "EmailAddressNotAvailable"},
        {Credentials("c@d.org", "secret12"), first.ticket, "AccountAlreadyLinked"},
        {Credentials("c@dorg", "secret12"), second.ticket, "InvalidEmailAddress"},
        {Credentials("@d.org", "secret12"), second.ticket, "InvalidEmailAddress"},
        {Credentials("c@d.org", "five5"), second.ticket, "InvalidPassword"},
        {Credentials("c@d.org", std::string(101, 'x')), second.ticket, "InvalidPassword"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(http.Post("/v1/account/add-username-password", test.body, test.ticket).Error(), test.error)
            << test.body.Dump();
    }
    const ServiceReply claimed =
        http.Post("/v1/account/link-custom-id", Json::Object({{"CustomId", "guest_00112233445566aa"}}), second.ticket);
    EXPECT_EQ(claimed.Error(), "LinkedIdentifierAlreadyClaimed");
}

TEST_F(AccountsTest, ARecoveryMailIsWrittenOnlyForAnAddressThatHasAnAccount) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(
        http.Post("/v1/account/add-username-password", Credentials("someone@example.org", "secret12"), guest.ticket)
            .Ok());
    const auto mail = [&](const char* email) {
        return http.Post("/v1/account/recovery-email", Json::Object({{"Email", email}, {"TitleId", "QV"}}));
    };
    EXPECT_TRUE(mail("Someone@example.org").Ok());
    EXPECT_TRUE(mail("other@example.org").Ok());
    EXPECT_EQ(mail("nobody").Error(), "InvalidEmailAddress");

    const std::filesystem::path outbox = std::filesystem::path(folder.Path()) / "outbox";
    std::vector<std::filesystem::path> mails;
    for (const auto& file : std::filesystem::directory_iterator(outbox)) mails.push_back(file.path());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].extension(), ".eml");
    std::ifstream in(mails[0]);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("To: someone@example.org\r\n"), std::string::npos);
    EXPECT_NE(text.find(guest.playerId), std::string::npos);
    EXPECT_EQ(text.find("secret12"), std::string::npos);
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
    for (const char* bad : {"ab", "7aster", "Aster Lee", "Averyveryverylongname"}) {
        EXPECT_EQ(rename(second.ticket, bad).Error(), "InvalidParams") << bad;
    }

    const ServiceReply info =
        http.Post("/v1/account/info", Json::Object({{"PlayFabId", first.playerId}}), first.ticket);
    EXPECT_EQ(info.body["AccountInfo"]["TitleInfo"]["DisplayName"].AsString(), "ASTER_7");
    EXPECT_EQ(http.Post("/v1/account/info", Json::Object({{"PlayFabId", first.playerId}}), second.ticket).Error(),
              "InvalidParams");
}

}  // namespace
}  // namespace qv::test
