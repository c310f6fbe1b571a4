// Analytics events are bounded: a body of at most 8 KiB, at most 500 events from one account in an hour, and as they
// arrive from an address and into the whole service, so that no crowd of guest accounts fills the disk; the others go
// on as before.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "running_service.h"
#include "service/data/data_operations.h"
#include "service/http/router.h"

namespace qv::test {
namespace {

class EventsTest : public ServiceTest {
protected:
    EventsTest() : ServiceTest({"--account-rate", "0", "--address-rate", "0", "--clock-file", ClockPath()}) {}

    // The service's clock stands at the test's start from before the service starts: its first pass of retention,
    // at once, would otherwise prune by today's date the sessions that the test signs in days before it.
    static inline const DateTime kStart{2026, 12, 28, 12};

    static std::string ClockPath() {
        static const TempFolder clockFolder;
        [[maybe_unused]] static const bool started = (WriteClock(clockFolder.Path() + "/clock", kStart), true);
        return clockFolder.Path() + "/clock";
    }
    // Written whole, so that the service never reads a file half written and takes the real clock for it.
    static void WriteClock(const std::string& path, DateTime moment) {
        std::ofstream(path + ".part") << moment.ToIso() << '\n';
        std::filesystem::rename(path + ".part", path);
    }
    static void SetClock(DateTime moment) { WriteClock(ClockPath(), moment); }

    ServiceReply Send(const ServiceHttp::SignedIn& who, Json body = Json::Object({{"screen", "shop"}})) {
        return http.Post("/v1/events", Json::Object({{"EventName", "screen_view"}, {"Body", std::move(body)}}),
                         who.ticket);
    }
};

TEST_F(EventsTest, OneAccountIsHeldToItsHourlyShareAndItsBodiesToTheirSize) {
    const DateTime start = kStart;
    SetClock(start);
    const ServiceHttp::SignedIn noisy = http.SignInGuest("events-noisy");
    const ServiceHttp::SignedIn quiet = http.SignInGuest("events-quiet");

    const ServiceReply large = Send(noisy, Json::Object({{"blob", std::string(9000, 'x')}}));
    EXPECT_EQ(large.status, 400);
    EXPECT_EQ(large.Error(), "InvalidParams");

    for (int64_t i = 0; i < service::EventLimits::kPerAccountInWindow; ++i) ASSERT_TRUE(Send(noisy).Ok()) << i;
    const ServiceReply refused = Send(noisy);
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.Error(), "rate_limited");
    EXPECT_TRUE(Send(quiet).Ok());

    SetClock(start.AddHours(1).AddSeconds(1));
    EXPECT_TRUE(Send(noisy).Ok());
}

// Guest accounts cost nothing, so many of them from one address, or from many addresses, store no more events in a
// short while than the address's share and the service's.
class EventFloodTest : public testing::Test {
protected:
    struct Flood {
        int stored = 0;
        int refused = 0;
        double seconds = 0;
    };

    // Each address signs in `accounts` guests, which send `perAccount` events each, well inside an account's limits.
    static Flood Send(uint16_t port, const std::vector<std::string>& addresses, int accounts, int perAccount) {
        Flood flood;
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& address : addresses) {
            ServiceHttp http(port, address);
            for (int a = 0; a < accounts; ++a) {
                const ServiceHttp::SignedIn guest = http.SignInGuest("flood-" + address + "-" + std::to_string(a));
                for (int e = 0; e < perAccount; ++e) {
                    const ServiceReply reply = http.Post(
                        "/v1/events", Json::Object({{"EventName", "flood"}, {"Body", Json::Object({{"n", e}})}}),
                        guest.ticket);
                    if (reply.Ok()) {
                        ++flood.stored;
                    } else {
                        EXPECT_EQ(reply.status, 429);
                        EXPECT_EQ(reply.Error(), "rate_limited");
                        ++flood.refused;
                    }
                }
            }
        }
        flood.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return flood;
    }

    TempFolder folder;
};

TEST_F(EventFloodTest, ManyGuestsOfOneAddressStoreOnlyTheAddressShare) {
    ServiceProcess service({folder.Path(), "", {}});
    const service::RateLimit share = service::RateLimits{}.eventsPerAddress;
    const Flood flood = Send(service.Port(), {"127.0.0.1"}, 20, 20);
    EXPECT_LE(flood.stored, share.burst + share.rate * flood.seconds + 1);
    EXPECT_GT(flood.refused, 0);
    // Another address has a share of its own.
    EXPECT_EQ(Send(service.Port(), {"127.0.0.2"}, 1, 5).stored, 5);
}

TEST_F(EventFloodTest, ManyAddressesStoreOnlyTheServiceShare) {
    // Slow enough that the flood outruns it on a busy machine too. Burst: twice that.
    constexpr double kRate = 10;
    ServiceProcess service({folder.Path(), "", {"--event-rate", "10"}});
    const Flood flood = Send(service.Port(), {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}, 5, 12);
    EXPECT_LE(flood.stored, 2 * kRate + kRate * flood.seconds + 1);
    EXPECT_GT(flood.refused, 0);
}

}  // namespace
}  // namespace qv::test
