// Analytics events are bounded: a body of at most 8 KiB, and at most 500 events from one account in an hour, so that
// no account fills the disk; the others go on as before.
#include <fstream>

#include "running_service.h"
#include "service/data/data_operations.h"

namespace qv::test {
namespace {

class EventsTest : public ServiceTest {
protected:
    EventsTest() : ServiceTest({"--account-rate", "0", "--clock-file", ClockPath()}) {}

    static std::string ClockPath() {
        static const TempFolder clockFolder;
        return clockFolder.Path() + "/clock";
    }
    static void SetClock(DateTime moment) { std::ofstream(ClockPath()) << moment.ToIso(); }

    ServiceReply Send(const ServiceHttp::SignedIn& who, Json body = Json::Object({{"screen", "shop"}})) {
        return http.Post("/v1/events", Json::Object({{"EventName", "screen_view"}, {"Body", std::move(body)}}),
                         who.ticket);
    }
};

TEST_F(EventsTest, OneAccountIsHeldToItsHourlyShareAndItsBodiesToTheirSize) {
    const DateTime start(2026, 12, 28, 12);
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

}  // namespace
}  // namespace qv::test
