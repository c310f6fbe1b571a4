// Mail through a relay: the service sends by SMTP with the login from its file, off the request's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "base/date_time.h"
#include "mail_folder.h"
#include "service/accounts/kept_mail.h"
#include "service/accounts/mail_outbox.h"
#include "service/store/every_store.h"
#include "support/service_process.h"
#include "support/smtp_sink.h"
#include "support/temp_folder.h"
#include "support/wall_time.h"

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
        const double ms = WallMilliseconds(
            [&] { EXPECT_TRUE(http.Post("/v1/account/recovery-email", Json::Object({{"Email", email}})).Ok()); });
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

std::string Garbage(const std::string& file) {
    std::ofstream(file) << "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n";
    return file;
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
        // libcurl would take either for no certificate at all, and refuse every relay.
        {{"--smtp", "smtp://127.0.0.1:1", "--smtp-ca", folder.Path()}, "--smtp-ca names a folder"},
        {{"--smtp", "smtp://127.0.0.1:1", "--smtp-ca", Garbage(folder.Path() + "/garbage.pem")},
         "holds no PEM certificate"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = {"--port", "0", "--data-dir", folder.Path() + "/data"};
        arguments.insert(arguments.end(), test.mail.begin(), test.mail.end());
        std::string output;
        EXPECT_NE(ServiceProcess::RunToEnd(arguments, &output), 0);
        EXPECT_NE(output.find(test.message), std::string::npos) << output;
        EXPECT_EQ(output.find("secret"), std::string::npos) << "the message repeats no password";
    }
}

// Mail through a relay that fails as relays do. The service's clock is the test's, so that its tries again come when
// the test says; the first comes half a minute after a failure.

constexpr const char* kFor = "451 4.3.0 Try again later";
constexpr const char* kForGood = "550 5.7.1 Message refused";

class RelayFailureTest : public testing::Test {
protected:
    RelayFailureTest() { SetClock(); }

    // Whole or not at all: the service reads its clock while the test moves it.
    void SetClock() {
        std::ofstream(clock + ".next") << now.ToIso() << '\n';
        std::filesystem::rename(clock + ".next", clock);
    }
    void Pass(TimeSpan span) {
        now = now + span;
        SetClock();
    }

    ServiceProcess::Options Options() {
        return {folder.Path() + "/data",
                "",
                {"--smtp", sink.Url(), "--clock-file", clock, "--drain-seconds", "10"},
                folder.Path() + "/log"};
    }
    std::string Log() const {
        std::ifstream in(folder.Path() + "/log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The figure of /metrics, or -1.
    double Figure(const std::string& name) {
        const std::string text = http->Get("/metrics").text;
        const size_t at = text.find("\n" + name + " ");
        return at == std::string::npos ? -1 : std::stod(text.substr(at + name.size() + 2));
    }
    // Until the figure is `value`, for at most ten seconds.
    bool AwaitFigure(const std::string& name, double value) {
        for (int i = 0; i < 500 && Figure(name) != value; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Figure(name) == value;
    }

    void Start() {
        service.emplace(Options());
        http.emplace(service->Port());
    }
    ServiceReply AskToProtect(const std::string& ticket, const std::string& email) {
        return http->Post("/v1/account/add-username-password",
                          Json::Object({{"Email", email}, {"Password", "secret12"}, {"Username", "qvplayer"}}), ticket);
    }
    ServiceReply Confirm(const std::string& ticket, const std::string& email, const std::string& code) {
        return http->Post("/v1/account/confirm-email", Json::Object({{"Email", email}, {"Code", code}}), ticket);
    }

    TempFolder folder;
    std::string clock = folder.Path() + "/clock";
    DateTime now{2026, 12, 28, 12};
    std::string database;  // empty: SQLite
    SmtpSink sink;
    std::optional<ServiceProcess> service;
    std::optional<ServiceHttp> http;
};

class RelayFailureOnEveryStoreTest : public RelayFailureTest, public testing::WithParamInterface<StoreKind> {
protected:
    RelayFailureOnEveryStoreTest() {
        if (GetParam() == StoreKind::Postgres) database = cluster.emplace().Url();
    }
    ~RelayFailureOnEveryStoreTest() override {
        http.reset();
        service.reset();
    }

    std::optional<PostgresCluster> cluster;
};

// A relay that is down, or that says "try again later" to the recipient or to the message, gets the mail again once
// it takes mail: once, with the code that the player then enters. Meanwhile the mail waits in the outbox.
TEST_F(RelayFailureTest, AMailThatTheRelayDidNotTakeArrivesOnceWhenItTakesMailAgain) {
    const struct {
        const char* name;
        std::function<void(SmtpSink&)> fail;
    } cases[] = {
        {"down", [](SmtpSink& relay) { relay.GoDown(); }},
        {"451 to the recipient", [](SmtpSink& relay) { relay.Answer(SmtpSink::Step::Recipient, kFor); }},
        {"451 to the message", [](SmtpSink& relay) { relay.Answer(SmtpSink::Step::Data, kFor); }},
    };
    Start();
    int guest = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string email = "player" + std::to_string(++guest) + "@example.org";
        const auto player = http->SignInGuest("guest_00112233445566a" + std::to_string(guest));
        const double deferred = Figure("quorvane_mail_deferred_total");
        test.fail(sink);
        ASSERT_TRUE(AskToProtect(player.ticket, email).Ok()) << "the answer is the same whatever the relay does";
        ASSERT_TRUE(AwaitFigure("quorvane_mail_deferred_total", deferred + 1));
        EXPECT_TRUE(AwaitFigure("quorvane_mail_queued", 1)) << "it waits in the outbox";
        const size_t arrived = sink.WaitFor(0, 0).size();

        sink.ComeBack();
        sink.Answer(SmtpSink::Step::Recipient, "");
        sink.Answer(SmtpSink::Step::Data, "");
        Pass(TimeSpan::FromSeconds(31));
        const std::vector<SmtpSink::Received> mails = sink.WaitFor(arrived + 1);
        ASSERT_EQ(mails.size(), arrived + 1);
        EXPECT_EQ(mails.back().to, std::vector<std::string>{email});
        EXPECT_TRUE(Confirm(player.ticket, email, CodeIn(mails.back().message)).Ok());
        ASSERT_TRUE(AwaitFigure("quorvane_mail_sent_total", static_cast<double>(arrived + 1)));
        EXPECT_TRUE(AwaitFigure("quorvane_mail_queued", 0));
        Pass(TimeSpan::FromMinutes(20));
        EXPECT_EQ(sink.WaitFor(arrived + 2, 1.5).size(), arrived + 1) << "sent once";
    }
    const std::string log = Log();
    EXPECT_NE(log.find("a recipient at example.org (try 1); it is tried again in 30 s: " + std::string(kFor)),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("player2@"), std::string::npos) << "the log names the domain alone";
}

// Kept in the store, the mail outlives a stop of the service while the relay is down, and arrives once after it.
TEST_P(RelayFailureOnEveryStoreTest, AMailKeptWhileTheRelayIsDownArrivesOnceAfterARestart) {
    Start();
    const auto player = http->SignInGuest("guest_00112233445566aa");
    sink.GoDown();
    ASSERT_TRUE(AskToProtect(player.ticket, "ada@example.org").Ok());
    ASSERT_TRUE(AwaitFigure("quorvane_mail_deferred_total", 1)) << Log() << http->Get("/metrics").text;
    EXPECT_EQ(service->Terminate(), 0);

    sink.ComeBack();
    service->RestartOnTheSamePort();
    Pass(TimeSpan::FromSeconds(31));
    const std::vector<SmtpSink::Received> mails = sink.WaitFor(1);
    ASSERT_EQ(mails.size(), 1u) << Log();
    EXPECT_TRUE(Confirm(player.ticket, "ada@example.org", CodeIn(mails[0].message)).Ok());
    Pass(TimeSpan::FromMinutes(20));
    EXPECT_EQ(sink.WaitFor(2, 1.5).size(), 1u) << "no second copy";
}

QV_ON_EVERY_STORE(RelayFailureOnEveryStoreTest);

// A mail that the relay refuses for good, or that it does not take while its tries last, is given up with a warning
// that names the recipient's domain and the relay's reply; the code that it told, which nobody was told, no longer
// works, be it the code that protects an account or the one that resets its password.
TEST_F(RelayFailureTest, AMailGivenUpTakesItsCodeWithIt) {
    Start();
    const auto player = http->SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(AskToProtect(player.ticket, "ada@example.org").Ok());
    const std::vector<SmtpSink::Received> first = sink.WaitFor(1);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(Confirm(player.ticket, "ada@example.org", CodeIn(first[0].message)).Ok());

    const auto other = http->SignInGuest("guest_00112233445566bb");
    const auto resetWith = [&](const std::string& code) {
        return http
            ->Post("/v1/account/reset-password",
                   Json::Object({{"Email", "ada@example.org"}, {"Code", code}, {"Password", "newsecret1"}}))
            .Error();
    };
    const struct {
        const char* name;
        const char* reply;
        TimeSpan wait;  // before the next try, which gives it up
        std::function<void()> ask;
        std::function<std::string(const std::string& code)> use;
    } cases[] = {
        {"a protection refused for good", kForGood, TimeSpan::FromSeconds(0),
         [&] { ASSERT_TRUE(AskToProtect(other.ticket, "bo@example.org").Ok()); },
         [&](const std::string& code) { return Confirm(other.ticket, "bo@example.org", code).Error(); }},
        {"a reset refused for good", kForGood, TimeSpan::FromSeconds(0),
         [&] {
             ASSERT_TRUE(http->Post("/v1/account/recovery-email", Json::Object({{"Email", "ada@example.org"}})).Ok());
         },
         resetWith},
        {"a reset out of tries", kFor, TimeSpan::FromMinutes(46),
         [&] {
             ASSERT_TRUE(http->Post("/v1/account/recovery-email", Json::Object({{"Email", "ada@example.org"}})).Ok());
         },
         resetWith},
    };
    double failed = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        sink.Answer(SmtpSink::Step::Data, test.reply);
        const size_t unkept = sink.Unkept().size();
        test.ask();
        const std::vector<SmtpSink::Received> refused = sink.Unkept(unkept + 1);
        ASSERT_EQ(refused.size(), unkept + 1);
        if (test.wait > TimeSpan::FromSeconds(0)) ASSERT_TRUE(AwaitFigure("quorvane_mail_deferred_total", 1));
        Pass(test.wait);
        ASSERT_TRUE(AwaitFigure("quorvane_mail_failed_total", ++failed));
        EXPECT_EQ(test.use(CodeIn(refused.back().message)), "InvalidAccountCode");
    }
    EXPECT_EQ(sink.WaitFor(2, 0.5).size(), 1u);
    const std::string log = Log();
    EXPECT_NE(log.find("[Mail] A mail to a recipient at example.org is given up, and the code that it tells no longer "
                       "works: the relay refused it for good: " +
                       std::string(kForGood)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the relay did not take it in 2 tries over 46 minutes: " + std::string(kFor)), std::string::npos)
        << log;
}

// A relay that takes the message and never answers holds no try longer than its bound, and no drain at all: what
// waits is sent once after the restart.
TEST_F(RelayFailureTest, AStalledRelayHoldsUpNeitherATryPastItsBoundNorTheDrain) {
    {
        sink.StallAfterData(true);
        const std::unique_ptr<service::MailOutbox> outbox =
            service::OpenSmtpOutbox({.url = sink.Url(), .sendSeconds = 1});
        const std::atomic<bool> stop = false;
        const auto start = std::chrono::steady_clock::now();
        const service::Delivery delivery = outbox->Deliver("ada@example.org", "Subject: x\r\n\r\nHello\r\n", stop);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_EQ(delivery.outcome, service::Delivery::Outcome::Deferred);
        EXPECT_TRUE(delivery.relayDown);
        EXPECT_NE(delivery.reply.find("did not answer within 1 s"), std::string::npos) << delivery.reply;
    }
    Start();
    const size_t stalled = sink.Unkept().size();
    for (int i = 1; i <= 4; ++i) {
        const auto player = http->SignInGuest("guest_00112233445566c" + std::to_string(i));
        ASSERT_TRUE(AskToProtect(player.ticket, "p" + std::to_string(i) + "@example.org").Ok());
    }
    ASSERT_EQ(sink.Unkept(stalled + 1).size(), stalled + 1) << "the relay took a message and says nothing";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(service->Terminate(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "with --drain-seconds 10";

    sink.StallAfterData(false);
    service->RestartOnTheSamePort();
    Pass(TimeSpan::FromSeconds(31));
    std::vector<SmtpSink::Received> mails = sink.WaitFor(4);
    Pass(TimeSpan::FromMinutes(20));
    mails = sink.WaitFor(5, 1.5);
    std::vector<std::string> to;
    for (const SmtpSink::Received& mail : mails) to.push_back(mail.to.at(0));
    std::sort(to.begin(), to.end());
    EXPECT_EQ(to, (std::vector<std::string>{"p1@example.org", "p2@example.org", "p3@example.org", "p4@example.org"}));
}

// One try of a mail through the outbox alone, bounded by `seconds`.
service::Delivery DeliverOnce(const SmtpSink& sink, const std::atomic<bool>& stop, double seconds = 5,
                              const std::string& caFile = "") {
    const std::unique_ptr<service::MailOutbox> outbox =
        service::OpenSmtpOutbox({.url = sink.Url(), .caFile = caFile, .sendSeconds = seconds});
    return outbox->Deliver("ada@example.org", "Subject: x\r\n\r\nHello\r\n", stop);
}

// The reason that a log gives is the reply that refused the mail, at whichever step, never the answer to QUIT that
// follows it.
TEST(MailRelayRepliesTest, TheReplyThatRefusedIsTheReason) {
    const struct {
        SmtpSink::Step step;
        const char* reply;
        service::Delivery::Outcome outcome;
        bool stallAtQuit = false;
    } cases[] = {
        {SmtpSink::Step::Sender, "550 5.7.1 Sender refused", service::Delivery::Outcome::Refused},
        {SmtpSink::Step::Sender, "451 4.7.1 Greylisted, come back later", service::Delivery::Outcome::Deferred},
        {SmtpSink::Step::Recipient, "550 5.1.1 No such mailbox", service::Delivery::Outcome::Refused},
        {SmtpSink::Step::Data, kFor, service::Delivery::Outcome::Deferred},
        // A refusal is an answer, though QUIT after it is never answered.
        {SmtpSink::Step::Sender, "554 5.7.1 Refused", service::Delivery::Outcome::Refused, true},
    };
    for (const auto& test : cases) {
        SmtpSink sink;
        sink.Answer(test.step, test.reply);
        sink.StallAtQuit(test.stallAtQuit);
        const std::atomic<bool> stop = false;
        const service::Delivery delivery = DeliverOnce(sink, stop, 1);
        EXPECT_EQ(delivery.outcome, test.outcome) << test.reply;
        EXPECT_EQ(delivery.reply, test.reply);
        EXPECT_FALSE(delivery.relayDown) << test.reply;
    }
}

// A relay that does not know EHLO is spoken to with HELO: its refusal of EHLO is no verdict on the mail, which the
// refusal after it decides, or none.
TEST(MailRelayRepliesTest, ARefusedEhloIsNoRefusalOfTheMail) {
    SmtpSink sink;
    sink.Answer(SmtpSink::Step::Ehlo, "502 5.5.1 EHLO not understood");
    sink.Answer(SmtpSink::Step::Sender, kFor);
    const std::atomic<bool> stop = false;
    const service::Delivery delivery = DeliverOnce(sink, stop, 1);
    EXPECT_EQ(delivery.outcome, service::Delivery::Outcome::Deferred);
    EXPECT_EQ(delivery.reply, kFor);
    sink.Answer(SmtpSink::Step::Sender, "");
    EXPECT_EQ(DeliverOnce(sink, stop, 1).outcome, service::Delivery::Outcome::Sent);
    EXPECT_EQ(sink.WaitFor(1).size(), 1u);
}

// A relay that said 250 to the message has it, though QUIT is never answered and the try ends by its deadline or by
// a stop: a try again would mail a new code and end the one in the mail that arrived.
TEST(MailRelayRepliesTest, AMailThatTheRelayTookIsSentWhateverBecomesOfQuit) {
    SmtpSink sink;
    sink.StallAtQuit(true);
    {
        const std::atomic<bool> stop = false;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(DeliverOnce(sink, stop, 1).outcome, service::Delivery::Outcome::Sent) << "cut by its deadline";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "a try of at most 1 s";
    }
    ASSERT_EQ(sink.WaitFor(1).size(), 1u);
    const std::unique_ptr<service::MailOutbox> outbox = service::OpenSmtpOutbox({.url = sink.Url(), .sendSeconds = 30});
    std::atomic<bool> stop = false;
    std::thread drain([&] {
        sink.WaitFor(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
        outbox->Interrupt();
    });
    const service::Delivery cut = outbox->Deliver("ada@example.org", "Subject: x\r\n\r\nHello\r\n", stop);
    drain.join();
    EXPECT_EQ(cut.outcome, service::Delivery::Outcome::Sent) << "cut by the drain: " << cut.reply;
}

// A relay whose certificate is refused is logged with the reason: an authority that the service does not trust, or a
// certificate for another name; libcurl's name for its code says neither.
TEST(MailRelayTlsTest, ARefusedCertificateIsLoggedWithItsReason) {
    TempFolder folder;
    const auto make = [&](const std::string& name, const std::string& subject) {
        const std::string certificate = folder.Path() + "/" + name + ".pem";
        EXPECT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" +
                               subject.substr(subject.find(':') + 1) + " -addext subjectAltName=" + subject +
                               " -keyout " + folder.Path() + "/" + name + ".key -out " + certificate + " 2>/dev/null")
                                  .c_str()),
                  0);
        return certificate;
    };
    const struct {
        std::string certificate;
        bool trusted;
        const char* reason;
    } cases[] = {
        {make("untrusted", "IP:127.0.0.1"), false, "self-signed certificate"},
        {make("other-name", "DNS:relay.example"), true, "no alternative certificate subject name matches"},
    };
    for (const auto& test : cases) {
        SmtpSink sink(test.certificate, test.certificate.substr(0, test.certificate.size() - 4) + ".key");
        const std::atomic<bool> stop = false;
        const service::Delivery delivery = DeliverOnce(sink, stop, 5, test.trusted ? test.certificate : "");
        EXPECT_EQ(delivery.outcome, service::Delivery::Outcome::Deferred);
        EXPECT_NE(delivery.reply.find(test.reason), std::string::npos) << delivery.reply;
        EXPECT_TRUE(sink.WaitFor(1, 0).empty());
    }
}

// A mail that the drain cut short is this service's own after the restart too, and is tried at once: it waited half a
// minute for itself, as for another service's, when each start took a new name.
TEST_F(RelayFailureTest, AServiceTriesTheMailThatItKeptAtOnceAfterARestart) {
    Start();
    sink.StallAfterData(true);
    const auto player = http->SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(AskToProtect(player.ticket, "ada@example.org").Ok());
    ASSERT_EQ(sink.Unkept(1).size(), 1u);
    EXPECT_EQ(service->Terminate(), 0);

    sink.StallAfterData(false);
    service->RestartOnTheSamePort();
    const std::vector<SmtpSink::Received> mails = sink.WaitFor(1, 5);
    ASSERT_EQ(mails.size(), 1u) << "with the clock still: " << Log();
    EXPECT_TRUE(Confirm(player.ticket, "ada@example.org", CodeIn(mails[0].message)).Ok());
}

// A clock stepped back an hour holds no mail for that hour: a try put off before the step is due again at once.
TEST_F(RelayFailureTest, AClockSteppedBackHoldsNoMail) {
    Start();
    sink.GoDown();
    const auto player = http->SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(AskToProtect(player.ticket, "ada@example.org").Ok());
    ASSERT_TRUE(AwaitFigure("quorvane_mail_deferred_total", 1));
    sink.ComeBack();
    Pass(TimeSpan::FromHours(-1));
    const std::vector<SmtpSink::Received> mails = sink.WaitFor(1, 5);
    ASSERT_EQ(mails.size(), 1u) << Log();
    EXPECT_TRUE(Confirm(player.ticket, "ada@example.org", CodeIn(mails[0].message)).Ok());
}

// A full outbox keeps no more mail, and says so: the player's code went with the mail that nobody will get.
TEST_F(RelayFailureTest, AFullOutboxDropsAMailWithAWarning) {
    {
        const std::unique_ptr<service::Store> store = service::OpenStore({folder.Path() + "/data", ""});
        const std::unique_ptr<service::Transaction> tx = store->Begin();
        const int64_t keptMs = now.UnixMilliseconds();
        for (int i = 0; i < service::kMaxKeptMails; ++i) {
            tx->KeepMail({0, "waiting@example.net", "Waiting", "Hello", "token" + std::to_string(i), "", "", "", keptMs,
                          keptMs, 0, "another"});
        }
        tx->Commit();
    }
    sink.GoDown();
    Start();
    const auto player = http->SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(AskToProtect(player.ticket, "ada@example.org").Ok());
    const std::string warning = "[Mail] The outbox holds 10000 mails that the relay has not taken; a mail to a "
                                "recipient at example.org was dropped, with the code that it tells";
    for (int i = 0; i < 250 && Log().find(warning) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(Log().find(warning), std::string::npos) << Log();
    EXPECT_EQ(Figure("quorvane_mail_queued"), service::kMaxKeptMails);
}

// A mail tells when it was written and is named once for all its tries, as RFC 5322 asks.
TEST_F(RelayFailureTest, AMailCarriesItsDateAndAMessageIdTheSameOnEveryTry) {
    Start();
    const auto player = http->SignInGuest("guest_00112233445566aa");
    sink.Answer(SmtpSink::Step::Data, kFor);
    ASSERT_TRUE(AskToProtect(player.ticket, "ada@example.org").Ok());
    ASSERT_EQ(sink.Unkept(1).size(), 1u);
    // The clock moves once the service has put the try off, so that the next one falls due.
    ASSERT_TRUE(AwaitFigure("quorvane_mail_deferred_total", 1));
    sink.Answer(SmtpSink::Step::Data, "");
    Pass(TimeSpan::FromSeconds(31));
    const std::vector<SmtpSink::Received> mails = sink.WaitFor(1);
    ASSERT_EQ(mails.size(), 1u);
    const std::string& message = mails[0].message;
    EXPECT_NE(message.find("\r\nDate: Mon, 28 Dec 2026 12:00:00 +0000\r\n"), std::string::npos) << message;
    const size_t id = message.find("\r\nMessage-ID: <");
    ASSERT_NE(id, std::string::npos) << message;
    const std::string header = message.substr(id + 2, message.find("\r\n", id + 2) - id - 2);
    EXPECT_TRUE(header.ends_with("@127.0.0.1>")) << header;
    EXPECT_NE(sink.Unkept()[0].message.find(header), std::string::npos) << "the first try had the same id";
}

TEST(MailFolderTest, AMailInTheOutboxFolderTellsItsSenderDateAndId) {
    TempFolder folder;
    ServiceProcess service({folder.Path(), "", {"--mail-from", "game@example.org"}});
    ServiceHttp http(service.Port());
    const auto guest = http.SignInGuest("guest_00112233445566aa");
    ASSERT_TRUE(http.Post("/v1/account/add-username-password",
                          Json::Object({{"Email", "ada@example.org"}, {"Password", "secret12"}, {"Username", "qvada"}}),
                          guest.ticket)
                    .Ok());
    const std::vector<std::string> mails = WaitForMails(folder.Path(), 1);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].starts_with("To: ada@example.org\r\nFrom: game@example.org\r\n")) << mails[0];
    EXPECT_NE(mails[0].find("\r\nDate: "), std::string::npos);
    EXPECT_NE(mails[0].find("@example.org>\r\n"), std::string::npos) << "a Message-ID of the sender's domain";
}

// Loopback is an address: a relay's name that begins as one does not lift TLS from the login and the mail.
TEST(MailRelayTlsTest, OnlyALoopbackAddressGoesWithoutTls) {
    const struct {
        const char* url;
        bool tls;
    } cases[] = {
        {"smtp://127.0.0.1:25", false},
        {"smtp://127.8.9.10:2525", false},
        {"smtp://[::1]:25", false},
        {"smtp://localhost:25", false},
        {"smtp://127.example.com:25", true},
        {"smtp://127.0.0.1.example.com:25", true},
        {"smtp://mail.example.com:587", true},
        {"smtp://[::ffff:10.0.0.1]:25", true},
        {"smtp://10.0.0.127:25", true},
    };
    for (const auto& test : cases) EXPECT_EQ(service::RelayNeedsTls(test.url), test.tls) << test.url;
}

}  // namespace
}  // namespace qv::test
