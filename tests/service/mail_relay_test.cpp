// Mail through a relay: the service sends by SMTP with the login from its file, off the request's path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "mail_folder.h"
#include "support/service_process.h"
#include "support/smtp_sink.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

class MailRelayTest : public testing::Test {
protected:
    std::string LoginFile() {
        const std::string file = folder.Path() + "/smtp-login";
        std::ofstream(file) << "relay-user:relay pass:with colon\n";
        return file;
    }

    // Asks to protect the account with ada@example.org, and answers the mails that the relay then holds.
    std::vector<SmtpSink::Received> AskToProtect(const std::string& ticket) {
        const ServiceReply asked = http.Post(
            "/v1/account/add-username-password",
            Json::Object({{"Email", "ada@example.org"}, {"Password", "secret12"}, {"Username", "qvada"}}), ticket);
        EXPECT_TRUE(asked.Ok()) << asked.text;
        return sink.WaitFor(1);
    }

    SmtpSink sink;
    TempFolder folder;
    ServiceProcess service{{folder.Path() + "/data",
                            "",
                            {"--smtp", sink.Url(), "--smtp-login", LoginFile(), "--mail-from", "game@example.org"}}};
    ServiceHttp http{service.Port()};
};

TEST_F(MailRelayTest, AMailLeavesThroughTheRelayWithTheLoginOfItsFile) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    const std::vector<SmtpSink::Received> mails = AskToProtect(guest.ticket);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].user, "relay-user");
    EXPECT_EQ(mails[0].password, "relay pass:with colon");
    EXPECT_EQ(mails[0].from, "game@example.org");
    EXPECT_EQ(mails[0].to, std::vector<std::string>{"ada@example.org"});
    EXPECT_EQ(mails[0].message.find("To: ada@example.org\r\nFrom: game@example.org\r\n"), 0u);
    const std::string code = CodeIn(mails[0].message);
    EXPECT_TRUE(http.Post("/v1/account/confirm-email", Json::Object({{"Email", "ada@example.org"}, {"Code", code}}),
                          guest.ticket)
                    .Ok());
    EXPECT_TRUE(MailsIn(folder.Path() + "/data").empty()) << "nothing went to the outbox folder";
}

// A relay that takes its time delays no answer: the answer would tell that the address plays.
TEST_F(MailRelayTest, ASlowRelayDelaysNoAnswer) {
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    const std::vector<SmtpSink::Received> mails = AskToProtect(guest.ticket);
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_TRUE(http.Post("/v1/account/confirm-email",
                          Json::Object({{"Email", "ada@example.org"}, {"Code", CodeIn(mails[0].message)}}),
                          guest.ticket)
                    .Ok());

    sink.AnswerDataAfter(std::chrono::milliseconds(1500));
    for (const char* email : {"ada@example.org", "nobody@example.org"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", email}})).Ok());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(ms, 700) << email;
    }
    const std::vector<SmtpSink::Received> after = sink.WaitFor(2);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].to, std::vector<std::string>{"ada@example.org"});
    EXPECT_EQ(CodeIn(after[1].message).size(), 8u);
}

// A relay that offers STARTTLS gets the login and the mail only through TLS, checked against the certificate given.
TEST(MailRelayTlsTest, TheLoginAndTheMailTravelThroughTls) {
    TempFolder folder;
    const std::string certificate = folder.Path() + "/cert.pem";
    const std::string key = folder.Path() + "/key.pem";
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                           "subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + certificate + " 2>/dev/null")
                              .c_str()),
              0);
    SmtpSink sink(certificate, key);
    std::ofstream(folder.Path() + "/login") << "relay-user:relay-pass\n";
    ServiceProcess service(
        {folder.Path() + "/data",
         "",
         {"--smtp", sink.Url(), "--smtp-login", folder.Path() + "/login", "--smtp-ca", certificate}});
    ServiceHttp http(service.Port());
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(http.Post("/v1/account/add-username-password",
                          Json::Object({{"Email", "ada@example.org"}, {"Password", "secret12"}, {"Username", "qvada"}}),
                          guest.ticket)
                    .Ok());
    const std::vector<SmtpSink::Received> mails = sink.WaitFor(1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].overTls);
    EXPECT_EQ(mails[0].user, "relay-user");
    EXPECT_EQ(CodeIn(mails[0].message).size(), 8u);

    // A relay whose certificate the service does not trust gets nothing.
    ServiceProcess untrusting(
        {folder.Path() + "/other", "", {"--smtp", sink.Url(), "--smtp-login", folder.Path() + "/login"}});
    ServiceHttp other(untrusting.Port());
    const auto stranger = other.SignInGuest("guest_00112233445566bb");
    ASSERT_TRUE(other
                    .Post("/v1/account/add-username-password",
                          Json::Object({{"Email", "bo@example.org"}, {"Password", "secret12"}, {"Username", "qvbo"}}),
                          stranger.ticket)
                    .Ok());
    EXPECT_EQ(sink.WaitFor(2, 3).size(), 1u);
}

TEST(MailRelayOptionsTest, AServiceRefusesToStartWithALoginItCannotReadOrOneOnTheCommandLine) {
    TempFolder folder;
    const struct {
        std::vector<std::string> mail;
        const char* message;
    } cases[] = {
        {{"--smtp", "smtp://127.0.0.1:1", "--smtp-login", folder.Path() + "/missing"}, "the SMTP login cannot be read"},
        {{"--smtp", "smtp://user:secret@127.0.0.1:1"}, "--smtp takes no login"},
        {{"--smtp", "http://127.0.0.1:1"}, "smtp:// or smtps://"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = {"--port", "0", "--data-dir", folder.Path()};
        arguments.insert(arguments.end(), test.mail.begin(), test.mail.end());
        std::string output;
        EXPECT_NE(ServiceProcess::RunToEnd(arguments, &output), 0);
        EXPECT_NE(output.find(test.message), std::string::npos) << output;
        EXPECT_EQ(output.find("secret"), std::string::npos) << "the message repeats no password";
    }
}

}  // namespace
}  // namespace qv::test
