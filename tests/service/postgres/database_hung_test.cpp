// The service on PostgreSQL while the database hangs where it stands, its processes stopped: its sockets stay open and
// nothing answers. The operator's calls and the time are answered at once, every call that waits on the store is
// answered within the store's bounds, and a drain ends with the calls in flight answered.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <future>
#include <thread>
#include <vector>

#include "support/postgres_cluster.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The store's bounds: a statement given up after six seconds, a connection after two more.
constexpr double kStoreBoundSeconds = 9;

struct Timed {
    ServiceReply reply;
    double seconds = 0;
};

template <class Call>
Timed Time(Call call) {
    const Clock::time_point start = Clock::now();
    ServiceReply reply = call();
    return {std::move(reply), std::chrono::duration<double>(Clock::now() - start).count()};
}

// Calls of the signed-in player from connections of their own, sent at once.
std::vector<std::future<Timed>> SendReads(uint16_t port, const std::string& ticket, int count) {
    std::vector<std::future<Timed>> calls;
    for (int i = 0; i < count; ++i) {
        calls.push_back(std::async(std::launch::async, [port, ticket] {
            ServiceHttp http(port);
            return Time([&] { return http.Post("/v1/user-data/get", Json::Object(), ticket); });
        }));
    }
    return calls;
}

class DatabaseHungTest : public testing::Test {
protected:
    void TearDown() override {
        watchdog = {};
        cluster.Resume();
    }

    // A service that waits on the store without bound would wait as long as the database hangs: it goes on after half
    // a minute all the same, so that such a service fails the test instead of hanging it.
    void Pause() {
        cluster.Pause();
        watchdog = std::jthread([this](std::stop_token stop) {
            for (int tick = 0; tick < 300 && !stop.stop_requested(); ++tick) std::this_thread::sleep_for(100ms);
            cluster.Resume();
        });
    }

    PostgresCluster cluster;
    TempFolder folder;
    ServiceProcess service{{folder.Path(), cluster.Url(), {"--account-rate", "0"}, folder.Path() + "/errors.log"}};
    ServiceHttp http{service.Port()};
    std::string ticket = http.SignInGuest("patient-player").ticket;
    std::jthread watchdog;
};

TEST_F(DatabaseHungTest, EveryCallIsAnsweredWhileTheDatabaseHangs) {
    Pause();
    std::vector<std::future<Timed>> reads = SendReads(service.Port(), ticket, 6);
    std::future<Timed> signIn = std::async(std::launch::async, [port = service.Port()] {
        ServiceHttp http(port);
        return Time([&] {
            return http.Post("/v1/login/custom-id", Json::Object({{"CustomId", "newcomer"}, {"CreateAccount", true}}));
        });
    });

    const Timed health = Time([&] { return http.Get("/healthz"); });
    EXPECT_EQ(health.reply.status, 503) << health.reply.text;
    EXPECT_LT(health.seconds, 2.0);
    for (int check = 0; check < 5; ++check) {
        const Timed again = Time([&] { return http.Get("/healthz"); });
        EXPECT_EQ(again.reply.status, 503);
        EXPECT_LT(again.seconds, 0.5) << "a health check waited for a check while one hangs";
    }
    const Timed metrics = Time([&] { return http.Get("/metrics"); });
    EXPECT_THAT(metrics.reply.text, testing::HasSubstr("\nquorvane_store_up 0\n"));
    EXPECT_LT(metrics.seconds, 0.5);
    const Timed time = Time([&] { return http.Post("/v1/time", Json::Object(), ticket); });
    EXPECT_EQ(time.reply.status, 503) << time.reply.text;
    EXPECT_LT(time.seconds, 0.5);

    for (std::future<Timed>& read : reads) {
        const Timed answered = read.get();
        EXPECT_EQ(answered.reply.status, 503) << answered.reply.text;
        EXPECT_LT(answered.seconds, kStoreBoundSeconds);
    }
    const Timed refused = signIn.get();
    EXPECT_EQ(refused.reply.status, 503) << refused.reply.text;
    EXPECT_LT(refused.seconds, kStoreBoundSeconds);

    cluster.Resume();
    const Clock::time_point resumed = Clock::now();
    while (http.Get("/healthz").status != 200 && Clock::now() - resumed < 20s) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(http.Post("/v1/time", Json::Object(), ticket).Ok());
    EXPECT_TRUE(http.Post("/v1/user-data/get", Json::Object(), ticket).Ok());
    EXPECT_TRUE(http.SignInGuest("newcomer").newlyCreated) << "the refused sign-in made no account";
}

// The health check waits for a check of the store begun for it; polled without pause from several connections while
// the database hangs, it holds up neither the metrics nor the time, from the first moment of the hang on.
TEST_F(DatabaseHungTest, TheMetricsAndTheTimeAnswerAtOnceHoweverOftenTheHealthIsPolled) {
    Pause();
    const Clock::time_point paused = Clock::now();
    std::atomic<bool> polling = true;
    std::vector<std::future<int>> pollers;
    for (int poller = 0; poller < 6; ++poller) {
        pollers.push_back(std::async(std::launch::async, [&, port = service.Port()] {
            ServiceHttp health(port);
            int polls = 0;
            // Each as often as the address's rate lets six of them.
            for (; polling; ++polls) {
                health.Get("/healthz");
                std::this_thread::sleep_for(5ms);
            }
            return polls;
        }));
    }
    // The metrics and the time each from a connection of its own, so that a slow answer of one hides none of the other.
    std::future<double> metricsProbe = std::async(std::launch::async, [&, port = service.Port()] {
        ServiceHttp scraper(port);
        double slowest = 0;
        while (Clock::now() - paused < 3s) {
            const Timed metrics = Time([&] { return scraper.Get("/metrics"); });
            EXPECT_EQ(metrics.reply.status, 200);
            slowest = std::max(slowest, metrics.seconds);
            std::this_thread::sleep_for(20ms);
        }
        return slowest;
    });
    double slowestTime = 0;
    while (Clock::now() - paused < 3s) {
        const Timed time = Time([&] { return http.Post("/v1/time", Json::Object(), ticket); });
        EXPECT_EQ(time.reply.status, 503) << time.reply.text;
        slowestTime = std::max(slowestTime, time.seconds);
    }
    const double slowestMetrics = metricsProbe.get();
    polling = false;
    int polls = 0;
    for (std::future<int>& poller : pollers) polls += poller.get();
    EXPECT_GT(polls, 6) << "the health check was not polled";
    EXPECT_LT(slowestMetrics, 0.5);
    EXPECT_LT(slowestTime, 0.5);
}

// Each time waits up to 250 ms for its ticket's read while the database hangs; 16 of them polled without pause once
// held the metrics up behind them for half a second and more, on the threads that they shared.
TEST_F(DatabaseHungTest, TheMetricsAnswerAtOnceHoweverManyTimesWaitOnTheStore) {
    // Without the address's rate, which would answer most of the pollers 429 at once.
    TempFolder otherFolder;
    ServiceProcess unlimited({otherFolder.Path(), cluster.Url(), {"--account-rate", "0", "--address-rate", "0"}});
    const std::string player = ServiceHttp(unlimited.Port()).SignInGuest("polling-player").ticket;
    Pause();
    std::atomic<bool> polling = true;
    std::atomic<int> waiting = 0;
    std::vector<std::future<void>> pollers;
    for (int poller = 0; poller < 16; ++poller) {
        pollers.push_back(std::async(std::launch::async, [&, port = unlimited.Port()] {
            ServiceHttp times(port);
            ++waiting;
            while (polling) times.Post("/v1/time", Json::Object(), player);
        }));
    }
    while (waiting < 16) std::this_thread::yield();
    ServiceHttp scraper(unlimited.Port());
    std::vector<double> scrapes;
    for (int scrape = 0; scrape < 10; ++scrape) {
        const Timed metrics = Time([&] { return scraper.Get("/metrics"); });
        EXPECT_EQ(metrics.reply.status, 200);
        scrapes.push_back(metrics.seconds);
    }
    polling = false;
    for (std::future<void>& poller : pollers) poller.get();
    EXPECT_LT(scrapes.front(), 0.1) << "the first scrape";
    EXPECT_LT(*std::ranges::max_element(scrapes), 0.1);
}

// The drain waits for the calls in flight, and those wait on the store no longer than its bounds.
TEST_F(DatabaseHungTest, ADrainEndsWithTheCallsInFlightAnswered) {
    Pause();
    std::vector<std::future<Timed>> reads = SendReads(service.Port(), ticket, 6);
    std::this_thread::sleep_for(300ms);
    const Clock::time_point signalled = Clock::now();
    service.Signal(SIGTERM);
    std::future<int> end = std::async(std::launch::async, [&] { return service.AwaitEnd(); });
    const bool ended = end.wait_for(20s) == std::future_status::ready;
    const double seconds = std::chrono::duration<double>(Clock::now() - signalled).count();
    cluster.Resume();  // so that a service still waiting ends all the same
    EXPECT_TRUE(ended) << "the service waited for the database";
    EXPECT_LT(seconds, 2 * kStoreBoundSeconds);
    for (std::future<Timed>& read : reads) EXPECT_EQ(read.get().reply.status, 503);
    end.get();
}

}  // namespace
}  // namespace qv::test
