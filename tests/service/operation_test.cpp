// What the operator meets: the usage, a data folder that cannot be written, the health and the metrics, and the log.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "base/strings.h"
#include "raw_connection.h"
#include "running_service.h"
#include "service/startup_line.h"

namespace qv::test {
namespace {

using testing::HasSubstr;

// The version that the program says it is.
std::string Version() {
    std::string output;
    ServiceProcess::RunToEnd({"--version"}, &output);
    const std::string line = Trim(output);
    return line.substr(line.rfind(' ') + 1);
}

TEST(ServiceCommandLineTest, HelpPrintsTheUsageAndMistakesSayWhat) {
    TempFolder folder;
    const std::string data = folder.Path() + "/data";
    std::string output;
    EXPECT_EQ(ServiceProcess::RunToEnd({"--help"}, &output), 0);
    for (const char* option : {"--port", "--data-dir", "--database", "--trusted-proxy", "--connections-per-address",
                               "--drain-seconds", "--address-rate", "SIGTERM", "/healthz", "/metrics"}) {
        EXPECT_THAT(output, HasSubstr(option));
    }
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0"}, &output), 2);
    EXPECT_THAT(output, HasSubstr("--port and --data-dir are required"));
    EXPECT_EQ(ServiceProcess::RunToEnd({"--data-dir", data}, &output), 2);
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "70000", "--data-dir", data}, &output), 2);
    EXPECT_THAT(output, HasSubstr("--port takes N, not \"70000\""));
}

// Each mistake is told before the data folder is made, so that a refused start leaves nothing behind. A mistake in
// the command line is a usage error (2); a file that it names and that cannot be read is a failure to start (1).
TEST(ServiceCommandLineTest, AMistakenOptionIsToldBeforeAnythingIsWritten) {
    TempFolder folder;
    const std::string data = folder.Path() + "/data";
    const std::string missing = folder.Path() + "/missing.pem";
    struct Mistake {
        std::vector<std::string> options;
        std::string message;
        int status;
    };
    const std::string noPassword = "--database takes no password, which would stand on the command line";
    const Mistake mistakes[] = {
        {{"--trusted-proxy", "proxy.local"}, "not an address of a proxy: proxy.local", 2},
        {{"--bind", "here"}, "not an address to listen on: here", 2},
        {{"--bind", "0.0.0.0"}, "plain HTTP is served only on loopback", 2},
        {{"--tls-cert", missing}, "TLS needs both a certificate and a key", 2},
        {{"--tls-cert", missing, "--tls-key", missing}, "the TLS certificate cannot be read from " + missing, 1},
        {{"--database", "mysql://db"}, "the database must be a postgresql:// address", 2},
        {{"--database", "postgresql://keeper:secret@db.example:5432/quorvane"}, noPassword, 2},
        {{"--database", "postgresql:///quorvane?host=/run/db&password=secret&user=keeper"}, noPassword, 2},
        // As PostgreSQL's client reads them: the user's part ends at the first "/", and a parameter's name is decoded.
        {{"--database", "postgresql://keeper:se?cret@db.example/quorvane"}, noPassword, 2},
        {{"--database", "postgresql://db.example/quorvane?%70assword=secret"}, noPassword, 2},
        // Every option that the client holds secret, not the password alone.
        {{"--database", "postgresql://keeper@db.example/quorvane?sslpassword=secret"},
         "--database takes no sslpassword, which would stand on the command line",
         2},
        {{"--database", "postgresql:///quorvane?host=db.example&%73slpassword=secret"},
         "--database takes no sslpassword",
         2},
        {{"--database", "postgresql://keeper:secret@[::1/quorvane"},
         "not an address that PostgreSQL's client can read",
         2},
        {{"--smtp", "smtps://user:secret@relay.example"}, "--smtp takes no login", 2},
        {{"--smtp", "smtp://relay.example", "--smtp-login", missing},
         "the SMTP login cannot be read from " + missing,
         1},
        {{"--title-data", missing}, "the title data cannot be read from " + missing, 1},
    };
    for (const Mistake& mistake : mistakes) {
        const std::string what = mistake.options[0] + " " + mistake.options[1];
        std::vector<std::string> arguments = {"--port", "0", "--data-dir", data};
        arguments.insert(arguments.end(), mistake.options.begin(), mistake.options.end());
        std::string output;
        EXPECT_EQ(ServiceProcess::RunToEnd(arguments, &output), mistake.status) << what;
        EXPECT_THAT(output, HasSubstr(mistake.message)) << what;
        EXPECT_THAT(output, testing::Not(HasSubstr("secret"))) << what;
        EXPECT_FALSE(std::filesystem::exists(data)) << what << " made the data folder before it was refused";
    }
}

// The start-up line shows the database as its client reads it, rebuilt with no secret however the address hides one.
TEST(ServiceCommandLineTest, TheStartupLineShowsTheDatabaseWithNoSecret) {
    service::ServerSettings settings;
    settings.version = "1.2.3";
    settings.dataDir = "/srv/qv";
    settings.databaseUrl =
        "postgresql://keeper:pw1@db.example:5433/quorvane?sslpassword=pw2&application_name=a%20b&sslmode=require";
    const std::string line = service::StartupLine(settings, 8080);
    EXPECT_THAT(line, HasSubstr("; store: PostgreSQL at user=keeper dbname=quorvane host=db.example port=5433 "
                                "application_name='a b' sslmode=require; mail: "));
    EXPECT_THAT(line, testing::Not(HasSubstr("pw")));
}

TEST(ServiceCommandLineTest, ADataFolderThatCannotBeWrittenRefusesToStart) {
    TempFolder folder;
    std::ofstream(folder.Path() + "/a-file") << "not a folder";
    // Root may write anywhere but in the kernel's own folders.
    for (const std::string& data :
         {folder.Path() + "/a-file", folder.Path() + "/a-file/below", std::string("/proc/self")}) {
        std::string output;
        EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0", "--data-dir", data}, &output), 1) << data;
        EXPECT_THAT(output, HasSubstr("the data folder " + data + " cannot be written: ")) << data;
    }
}

// A store that cannot be opened says why in one line, though its client's message holds a line break and a tab.
TEST(ServiceCommandLineTest, AFailureToStartIsToldInOneLine) {
    TempFolder folder;
    std::string output;
    const std::vector<std::string> arguments = {"--port",      "0",          "--data-dir",
                                                folder.Path(), "--database", "postgresql://127.0.0.1:1/quorvane"};
    EXPECT_EQ(ServiceProcess::RunToEnd(arguments, &output), 1);
    EXPECT_THAT(output, HasSubstr("PostgreSQL cannot be reached"));
    EXPECT_THAT(output, HasSubstr("\\n\\tIs the server running"));
    EXPECT_EQ(Trim(output).find_first_of("\n\t"), std::string::npos) << output;
}

// A port that another program holds is named with the address, so that the operator sees which one to free.
TEST(ServiceCommandLineTest, AnAddressInUseIsToldWithItsPort) {
    TempFolder folder;
    ServiceProcess first({folder.Path() + "/first"});
    std::string output;
    const std::string port = std::to_string(first.Port());
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", port, "--data-dir", folder.Path() + "/second"}, &output), 1);
    EXPECT_THAT(output, HasSubstr("cannot listen on 127.0.0.1:" + port + ": Address already in use"));
}

class OperatedServiceTest : public testing::Test {
protected:
    TempFolder folder;
    std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service{{folder.Path() + "/data", "", {}, errors}};
    ServiceHttp http{service.Port()};
};

TEST_F(OperatedServiceTest, HealthAndMetricsTellTheOperatorHowItGoes) {
    const ServiceReply health = http.Get("/healthz");
    EXPECT_EQ(health.status, 200) << health.text;
    const ServiceHttp::SignedIn player = http.SignInGuest("metered-player");
    http.Post("/v1/time", Json::Object(), player.ticket);
    http.Post("/v1/time", Json::Object());
    http.Call("NoSuchFunction", Json::Object(), player.ticket);
    http.Post("/v1/time/" + std::string(40, 'x'), Json::Object());
    EXPECT_EQ(http.Post("/healthz", Json::Object()).status, 405);

    const ServiceReply metrics = http.Get("/metrics");
    ASSERT_EQ(metrics.status, 200);
    for (const char* line : {
             "# TYPE quorvane_calls_total counter",
             "quorvane_calls_total{route=\"/v1/login/custom-id\",status=\"200\"} 1",
             "quorvane_calls_total{route=\"/v1/time\",status=\"200\"} 1",
             "quorvane_calls_total{route=\"/v1/time\",status=\"401\"} 1",
             "quorvane_calls_total{route=\"/v1/functions/unknown\",status=\"200\"} 1",
             "quorvane_calls_total{route=\"/healthz\",status=\"405\"} 1",
             "quorvane_calls_total{route=\"unknown\",status=\"404\"} 1",
             "quorvane_calls_total{route=\"/healthz\",status=\"200\"} 1",
             "quorvane_refusals_total{error=\"NotAuthenticated\"} 1",
             "quorvane_refusals_total{error=\"NotFound\"} 1",
             "quorvane_call_seconds_count 7",
             "quorvane_call_seconds_bucket{le=\"+Inf\"} 7",
             "quorvane_connections_open 1",
             "quorvane_store_up 1",
             "quorvane_draining 0",
             "# TYPE process_cpu_seconds_total counter",
             "quorvane_password_hashes_running 0",
             "quorvane_password_hashes_waiting 0",
             "quorvane_password_hashes_refused_total 0",
         }) {
        EXPECT_THAT(metrics.text, HasSubstr(std::string(line) + "\n"));
    }
    const auto figure = [&](const std::string& name) {
        std::smatch found;
        const std::string text = metrics.text;
        if (!std::regex_search(text, found, std::regex("\n" + name + " ([0-9.e+]+)\n"))) return -1.0;
        return std::stod(found[1]);
    };
    EXPECT_THAT(metrics.text, HasSubstr("\nquorvane_build_info{version=\"" + Version() + "\"} 1\n"));
    EXPECT_GT(figure("process_cpu_seconds_total"), 0);
    EXPECT_GT(figure("process_resident_memory_bytes"), 1 << 20);
    EXPECT_GE(figure("process_virtual_memory_bytes"), figure("process_resident_memory_bytes"));
    // The listening socket, the connection of this test, the log, the database and its log at least.
    EXPECT_GE(figure("process_open_fds"), 5);
    EXPECT_GT(figure("process_max_fds"), figure("process_open_fds"));
    EXPECT_GE(figure("quorvane_password_hash_threads"), 1);
    EXPECT_GE(figure("quorvane_password_hash_queue_capacity"), figure("quorvane_password_hash_threads"));
}

// Once it listens, the log tells what runs: the version, the address and port, the store and where mail goes.
TEST_F(OperatedServiceTest, TheLogTellsWhatStartedOnce) {
    service.Terminate();
    const std::string log = FileText(errors);
    const std::string data = folder.Path() + "/data";
    const std::string line =
        "start: quorvane-server " + Version() + " listening on 127.0.0.1:" + std::to_string(service.Port()) +
        " over HTTP; store: SQLite in " + data + "/quorvane.db, sync full; mail: into the folder " + data + "/outbox\n";
    EXPECT_THAT(log, HasSubstr(line));
    EXPECT_EQ(log.find("start: "), log.rfind("start: ")) << log;
}

// Every answer carries the date; a method that a path does not take is told which it does; HEAD reads as GET does,
// without the body.
TEST_F(OperatedServiceTest, AnswersCarryTheirDateAndTheMethodsThatAPathTakes) {
    const std::string tail = " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    const std::string last = " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const std::regex date(
        R"(\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )"
        R"(\d{4} \d\d:\d\d:\d\d GMT\r\n)");
    struct Case {
        std::string request;
        int status;
        std::string allow;  // the Allow field, when there must be one
    };
    const Case cases[] = {
        {"GET /healthz" + last, 200, ""},
        {"POST /healthz" + last, 405, "GET, HEAD"},
        {"DELETE /metrics" + last, 405, "GET, HEAD"},
        {"GET /v1/time" + last, 405, "POST"},
        {"GET /no/such/path" + last, 404, ""},
        {"POST /v1/time" + last, 401, ""},
        {"NOT HTTP\r\n\r\n", 400, ""},
    };
    for (const Case& c : cases) {
        RawConnection connection(service.Port());
        connection.Send(c.request);
        const std::string answer = connection.Receive(3000);
        EXPECT_EQ(StatusOf(answer), c.status) << c.request << answer;
        EXPECT_TRUE(std::regex_search(answer, date)) << c.request << answer;
        const std::string allow = "\r\nAllow: " + c.allow + "\r\n";
        if (c.allow.empty()) {
            EXPECT_THAT(answer, testing::Not(HasSubstr("\r\nAllow: "))) << c.request;
        } else {
            EXPECT_THAT(answer, HasSubstr(allow)) << c.request;
        }
    }

    // HEAD and then GET on one connection: the same fields, and the body only after GET.
    RawConnection connection(service.Port());
    connection.Send("HEAD /healthz" + tail + "GET /healthz" + last);
    const std::string both = connection.Receive(3000);
    const std::string body = R"({"status":"ok"})";
    const std::string length = "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    const size_t second = both.find("HTTP/1.1", 1);
    ASSERT_NE(second, std::string::npos) << both;
    const std::string head = both.substr(0, second);
    EXPECT_EQ(StatusOf(head), 200) << both;
    EXPECT_THAT(head, HasSubstr(length));
    EXPECT_TRUE(head.ends_with("\r\n\r\n")) << "HEAD was answered with a body: " << head;
    EXPECT_THAT(both.substr(second), HasSubstr(length));
    EXPECT_TRUE(both.ends_with(body)) << both;
}

TEST_F(OperatedServiceTest, EachCallLeavesOneStampedLineInTheAccessLog) {
    const ServiceHttp::SignedIn player = http.SignInGuest("logged-player");
    const ServiceReply time = http.Post("/v1/time", Json::Object(), player.ticket);
    ASSERT_FALSE(time.requestId.empty());
    const ServiceReply refused = http.Post("/v1/time", Json::Object());
    service.Terminate();

    const std::string log = FileText(errors);
    const std::string stamp = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
    EXPECT_TRUE(std::regex_search(log, std::regex(stamp +
                                                  R"(\[[0-9a-f]{6}\] access: 127\.0\.0\.1 POST )"
                                                  R"(/v1/login/custom-id 200 \d+\.\dms )" +
                                                  player.playerId + "\n")))
        << log;
    EXPECT_TRUE(std::regex_search(
        log, std::regex(stamp + "\\[" + time.requestId + R"(\] access: 127\.0\.0\.1 POST /v1/time 200 \d+\.\dms )" +
                        player.playerId + "\n")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(stamp + "\\[" + refused.requestId +
                                                  R"(\] access: 127\.0\.0\.1 POST /v1/time 401 \d+\.\dms -)" + "\n")))
        << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(stamp + "drain: drained\n"))) << log;
}

// A path is a stranger's text: no byte of it reaches the operator's terminal as a control, a C1 one (CSI) included.
TEST_F(OperatedServiceTest, APathWithControlsIsLoggedAsEscapes) {
    const std::string tail = " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    for (const std::string path : {"/x\x9b"
                                   "31m",
                                   "/y\xc2\x9b"
                                   "32m"}) {
        RawConnection connection(service.Port());
        connection.Send("GET " + path + tail);
        EXPECT_EQ(StatusOf(connection.Receive(3000)), 404) << path;
    }
    service.Terminate();
    const std::string log = FileText(errors);
    EXPECT_THAT(log, HasSubstr(" GET /x\\x9b31m 404 "));
    EXPECT_THAT(log, HasSubstr(" GET /y\\xc2\\x9b32m 404 "));
    EXPECT_EQ(log.find('\x9b'), std::string::npos) << "no raw C1 byte";
}

}  // namespace
}  // namespace qv::test
