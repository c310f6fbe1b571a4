// What the operator meets: the usage, a data folder that cannot be written, the health and the metrics, and the log.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "running_service.h"

namespace qv::test {
namespace {

using testing::HasSubstr;

std::string Read(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0"}, &output), 1);
    EXPECT_THAT(output, HasSubstr("--port and --data-dir are required"));
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "70000", "--data-dir", data}, &output), 2);
    EXPECT_THAT(output, HasSubstr("--port takes N, not \"70000\""));
}

// Each mistake is told before the data folder is made, so that a refused start leaves nothing behind.
TEST(ServiceCommandLineTest, AMistakenOptionIsToldBeforeAnythingIsWritten) {
    TempFolder folder;
    const std::string data = folder.Path() + "/data";
    const std::string missing = folder.Path() + "/missing.pem";
    const std::vector<std::pair<std::vector<std::string>, std::string>> mistakes = {
        {{"--trusted-proxy", "proxy.local"}, "not an address of a proxy: proxy.local"},
        {{"--bind", "here"}, "not an address to listen on: here"},
        {{"--bind", "0.0.0.0"}, "plain HTTP is served only on loopback"},
        {{"--tls-cert", missing}, "TLS needs both a certificate and a key"},
        {{"--tls-cert", missing, "--tls-key", missing}, "the TLS certificate cannot be read from " + missing},
        {{"--database", "mysql://db"}, "the database must be a postgresql:// address"},
        {{"--smtp", "smtps://user:secret@relay.example"}, "--smtp takes no login"},
        {{"--smtp", "smtp://relay.example", "--smtp-login", missing}, "the SMTP login cannot be read from " + missing},
        {{"--title-data", missing}, "the title data cannot be read from " + missing},
    };
    for (const auto& [options, message] : mistakes) {
        std::vector<std::string> arguments = {"--port", "0", "--data-dir", data};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::string output;
        EXPECT_EQ(ServiceProcess::RunToEnd(arguments, &output), 1) << options[0];
        EXPECT_THAT(output, HasSubstr(message)) << options[0];
        EXPECT_FALSE(std::filesystem::exists(data)) << options[0] << " made the data folder before it was refused";
    }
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
         }) {
        EXPECT_THAT(metrics.text, HasSubstr(std::string(line) + "\n"));
    }
}

TEST_F(OperatedServiceTest, EachCallLeavesOneStampedLineInTheAccessLog) {
    const ServiceHttp::SignedIn player = http.SignInGuest("logged-player");
    const ServiceReply time = http.Post("/v1/time", Json::Object(), player.ticket);
    ASSERT_FALSE(time.requestId.empty());
    const ServiceReply refused = http.Post("/v1/time", Json::Object());
    service.Terminate();

    const std::string log = Read(errors);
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

}  // namespace
}  // namespace qv::test
