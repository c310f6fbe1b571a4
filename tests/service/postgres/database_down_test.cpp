// The service on PostgreSQL while the database restarts or is down: no call fails for a pooled connection that the
// restart killed, the health check tells the operator, and the log gets a line a second rather than one a call.
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/postgres_cluster.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;

// Statuses of calls from several connections at once, so that the service's pool holds several connections.
std::vector<int> ReadTogether(uint16_t port, const std::string& ticket) {
    std::vector<int> statuses(8 * 5);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 8; ++caller) {
        callers.emplace_back([&, caller] {
            ServiceHttp http(port);
            for (int call = 0; call < 5; ++call) {
                statuses[caller * 5 + call] = http.Post("/v1/user-data/get", Json::Object(), ticket).status;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    return statuses;
}

int CountLines(const std::string& text, const std::string& part) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);) count += line.find(part) != std::string::npos;
    return count;
}

TEST(DatabaseDownTest, ARestartFailsNoCallAndAnOutageIsToldOnceASecond) {
    PostgresCluster cluster;
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service({folder.Path(), cluster.Url(), {"--account-rate", "0"}, errors});
    ServiceHttp http(service.Port());
    const std::string ticket = http.SignInGuest("patient-player").ticket;
    ReadTogether(service.Port(), ticket);

    cluster.Restart();
    EXPECT_THAT(ReadTogether(service.Port(), ticket), testing::Each(200));
    // The watch of the store may have met the restart and logged it; the outage's lines are those after a check that
    // found the store well again.
    EXPECT_EQ(http.Get("/healthz").status, 200);
    const size_t beforeTheOutage = FileText(errors).size();

    cluster.Stop();
    EXPECT_EQ(http.Get("/healthz").status, 503);
    const Clock::time_point start = Clock::now();
    int refused = 0;
    for (int call = 0; call < 200; ++call)
        refused += http.Post("/v1/user-data/get", Json::Object(), ticket).status == 503;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(refused, 200);
    EXPECT_THAT(http.Get("/metrics").text, testing::HasSubstr("\nquorvane_store_up 0\n"));
    const std::string outage = FileText(errors).substr(beforeTheOutage);
    EXPECT_LE(CountLines(outage, "error: [Service]"), 2 + static_cast<int>(seconds)) << outage;

    cluster.Start();
    EXPECT_EQ(http.Get("/healthz").status, 200);
    EXPECT_EQ(http.Post("/v1/user-data/get", Json::Object(), ticket).status, 200);
}

}  // namespace
}  // namespace qv::test
