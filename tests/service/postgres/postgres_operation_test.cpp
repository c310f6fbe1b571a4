// What the operator of a service on PostgreSQL meets: the database's password read from where PostgreSQL's own tools
// read it and never shown, a database that is down logged one line an event, and a database that hangs holding a
// stop no longer than the drain's time, or than a second signal.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>
#include <thread>

#include "../raw_connection.h"
#include "base/strings.h"
#include "service/store/postgres/connection.h"
#include "support/child_processes.h"
#include "support/postgres_cluster.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"
#include "support/within.h"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;
using testing::HasSubstr;

// The cluster's folder, from its URL "postgresql:///quorvane?host=FOLDER&user=postgres".
std::string ClusterFolder(const PostgresCluster& cluster) {
    const std::string& url = cluster.Url();
    const size_t host = url.find("host=") + 5;
    return url.substr(host, url.find('&', host) - host);
}

pid_t Postmaster(const PostgresCluster& cluster) {
    std::ifstream pidFile(ClusterFolder(cluster) + "/data/postmaster.pid");
    pid_t pid = 0;
    pidFile >> pid;
    return pid;
}

// The database as a hung machine leaves it: every process of it stopped, its sockets open. Resumed when it ends.
class FrozenDatabase {
public:
    explicit FrozenDatabase(PostgresCluster& cluster) : _cluster(cluster) { _cluster.Pause(); }
    ~FrozenDatabase() { _cluster.Resume(); }
    FrozenDatabase(const FrozenDatabase&) = delete;

private:
    PostgresCluster& _cluster;
};

std::string Request(const std::string& path, const std::string& ticket) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + ticket +
           "\r\nContent-Length: 2\r\n\r\n{}";
}

// A login that must give its password, which only a password file or the environment tells the service.
TEST(PostgresOperationTest, TheDatabasesPasswordComesFromWherePostgresqlsToolsReadItAndIsNeverShown) {
    PostgresCluster cluster;
    const std::string url = cluster.CreateDatabase("keepers");
    {
        service::postgres::Connection admin(url);
        admin.RunScript("CREATE ROLE keeper LOGIN PASSWORD 'keeper-secret-7'");
        admin.RunScript("ALTER DATABASE keepers OWNER TO keeper");
    }
    const std::string clusterFolder = ClusterFolder(cluster);
    const std::string rules = clusterFolder + "/data/pg_hba.conf";
    const std::string trusted = FileText(rules);
    std::ofstream(rules) << "local keepers keeper scram-sha-256\n" << trusted;
    kill(Postmaster(cluster), SIGHUP);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    TempFolder folder;
    const std::string passwordFile = folder.Path() + "/pgpass";
    std::ofstream(passwordFile) << "*:*:keepers:keeper:keeper-secret-7\n";
    chmod(passwordFile.c_str(), 0600);
    const std::string keeperUrl = "postgresql:///keepers?host=" + clusterFolder + "&user=keeper";

    // Without it the database refuses the service.
    setenv("PGPASSFILE", (folder.Path() + "/none").c_str(), 1);
    std::string output;
    EXPECT_EQ(ServiceProcess::RunToEnd(
                  {"--port", "0", "--data-dir", folder.Path() + "/refused", "--database", keeperUrl}, &output),
              1);
    EXPECT_THAT(output, HasSubstr("password")) << output;

    for (const std::string& variable : {"PGPASSFILE=" + passwordFile, std::string("PGPASSWORD=keeper-secret-7")}) {
        SCOPED_TRACE(variable);
        const std::string errors = folder.Path() + "/errors-" + variable.substr(0, 10) + ".log";
        {
            ServiceProcess service({.dataDir = folder.Path() + "/data",
                                    .databaseUrl = keeperUrl,
                                    .errorFile = errors,
                                    .environment = {variable}});
            ServiceHttp http(service.Port());
            EXPECT_FALSE(http.SignInGuest("keeper-player").playerId.empty());
        }
        const std::string log = FileText(errors);
        EXPECT_THAT(log,
                    HasSubstr("; store: PostgreSQL at user=keeper dbname=keepers host=" + clusterFolder + "; mail: "));
        EXPECT_THAT(log, testing::Not(HasSubstr("keeper-secret-7")));
    }
}

// The folder of a service on PostgreSQL holds the mail's files and no database: a start on SQLite there tells which
// store it served rather than ask for a backup of a database that never was, and makes none.
TEST(PostgresOperationTest, AStartOnSqliteInAFolderThatServedPostgresSaysSo) {
    PostgresCluster cluster;
    TempFolder folder;
    {
        ServiceProcess service({folder.Path(), cluster.Url()});
        ServiceHttp(service.Port()).SignInGuest("guest_00112233445566aa");
        EXPECT_EQ(service.Terminate(), 0);
    }
    std::string output;
    EXPECT_EQ(ServiceProcess::RunToEnd({"--port", "0", "--data-dir", folder.Path()}, &output), 1);
    EXPECT_THAT(output, HasSubstr("the data folder " + folder.Path() + " served a PostgreSQL store (user="));
    EXPECT_THAT(output, HasSubstr("to serve that store, start with --database and its address"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/quorvane.db"));
}

TEST(PostgresOperationTest, ADatabaseThatIsDownIsLoggedOneLineAnEvent) {
    PostgresCluster cluster;
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    ServiceProcess service({folder.Path(), cluster.Url(), {}, errors});
    ServiceHttp http(service.Port());
    const std::string ticket = http.SignInGuest("lonely-player").ticket;
    cluster.Stop();
    const ServiceReply refused = http.Post("/v1/user-data/get", Json::Object(), ticket);
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.retryAfter, "1");
    EXPECT_EQ(http.Get("/healthz").status, 503);
    cluster.Start();
    service.Terminate();

    // libpq's messages hold line breaks and tabs ("...failed: ...\n\tIs the server running locally..."), kept as
    // escapes.
    const std::string log = FileText(errors);
    EXPECT_THAT(log, HasSubstr("error: [Service] /v1/user-data/get failed in the store: "));
    EXPECT_THAT(log, HasSubstr("\\n\\tIs the server running locally"));
    const std::regex stamped(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z .*)");
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(std::regex_match(line, stamped)) << "a line that is not an event of its own: " << line;
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    }
}

// Nothing was answered yet, so there is nothing to drain: the signal ends the start that waits on the database.
TEST(PostgresOperationTest, ASignalWhileTheDatabaseHoldsTheStartEndsItAtOnce) {
    PostgresCluster cluster;
    TempFolder folder;
    const FrozenDatabase frozen(cluster);
    std::string output;
    std::future<int> status = std::async(std::launch::async, [&] {
        return ServiceProcess::RunToEnd({"--port", "0", "--data-dir", folder.Path(), "--database", cluster.Url()},
                                        &output);
    });
    std::vector<pid_t> started;
    for (int wait = 0; wait < 100 && started.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        started = ChildrenOf(getpid(), "quorvane-server");
    }
    ASSERT_EQ(started.size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Clock::time_point signalled = Clock::now();
    kill(started[0], SIGTERM);
    const bool ended = status.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ended) kill(started[0], SIGKILL);
    ASSERT_TRUE(ended) << "it waited for the database";
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(2));
    EXPECT_EQ(status.get(), 1);
    EXPECT_THAT(output, HasSubstr("stop: a signal ends the service at once, with nothing to drain\n"));
}

// A service whose call in flight waits on a database that answers nothing.
class HungDatabaseTest : public testing::Test {
protected:
    void HoldACall(const std::string& drainSeconds) {
        service.emplace(
            ServiceProcess::Options{folder.Path(), cluster.Url(), {"--drain-seconds", drainSeconds}, errors});
        ServiceHttp http(service->Port());
        const std::string ticket = http.SignInGuest("waiting-player").ticket;
        frozen.emplace(cluster);
        call.emplace(service->Port());
        call->Send(Request("/v1/user-data/get", ticket));
        ASSERT_TRUE(http.AwaitCallsInFlight(1)) << "the call is held by the database";
    }

    PostgresCluster cluster;
    TempFolder folder;
    const std::string errors = folder.Path() + "/errors.log";
    std::optional<ServiceProcess> service;
    std::optional<FrozenDatabase> frozen;
    std::optional<RawConnection> call;
};

// A call waits on a database that answers nothing: the first signal drains for --drain-seconds and no longer.
TEST_F(HungDatabaseTest, ItHoldsTheDrainNoLongerThanItsTime) {
    HoldACall("1");

    const Clock::time_point start = Clock::now();
    service->Signal(SIGTERM);
    const int status = service->AwaitEnd(15);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(status, 1) << "the call held by the database holds the process past the drain";
    EXPECT_THAT(FileText(errors), HasSubstr("drain: drained\n"));
}

TEST_F(HungDatabaseTest, ASecondSignalEndsItAtOnce) {
    HoldACall("60");

    service->Signal(SIGTERM);
    const std::string draining = "stop: SIGTERM drains the service, for 60 s at most\n";
    ASSERT_TRUE(Within(std::chrono::seconds(5), [&] { return ContainsText(FileText(errors), draining); }));
    ASSERT_EQ(waitpid(service->Pid(), nullptr, WNOHANG), 0) << "the first signal drains, with a call in flight";
    const Clock::time_point second = Clock::now();
    service->Signal(SIGTERM);
    EXPECT_EQ(service->AwaitEnd(15), 1);
    EXPECT_LT(Clock::now() - second, std::chrono::seconds(2));
    EXPECT_THAT(FileText(errors), HasSubstr("stop: a second signal ends the service at once\n"));
}

}  // namespace
}  // namespace qv::test
