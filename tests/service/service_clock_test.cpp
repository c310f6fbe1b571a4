/*
 * Checks the service's clock in two ways: inside the test process, where it follows a file, and in
 * a started service, whose time is moved by a command-line offset. Both tests take a reading first
 * and compare later times with it. The followed file is state of the whole process, so the first
 * test must stop following it before it ends.
 */
#include "service/service_clock.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/date_time.h"
#include "support/service_http.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

TEST(ServiceClockTest, FollowsTheTimeInItsFileWhileTheFileHoldsOne) {
    TempFolder folder;
    const std::string file = folder.Path() + "/now";
    const DateTime before = service::ServiceClock::UtcNow();
    service::ServiceClock::FollowFile(file);
    EXPECT_GE(service::ServiceClock::UtcNow(), before) << "no file yet: the system's time";

    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the clock is read.
    std::ofstream(file) << "2026-12-26T12:00:00Z\n";
    EXPECT_EQ(service::ServiceClock::UtcNow(), *DateTime::Parse("2026-12-26T12:00:00Z"));
    std::ofstream(file, std::ios::trunc) << "2026-12-26T13:10:00Z\n";
    EXPECT_EQ(service::ServiceClock::UtcNow(), *DateTime::Parse("2026-12-26T13:10:00Z"));

    std::ofstream(file, std::ios::trunc) << "half a time";
    EXPECT_GE(service::ServiceClock::UtcNow(), before);
    // An empty path ends the following; the next test takes its first reading from this same
    // clock.
    service::ServiceClock::FollowFile("");
    EXPECT_GE(service::ServiceClock::UtcNow(), before);
}

TEST(ServiceClockTest, AServiceStartedWithAnOffsetAnswersItsTimeMovedByIt) {
    TempFolder folder;
    const DateTime before = service::ServiceClock::UtcNow();
    test::ServiceProcess service({folder.Path(), "", {"--clock-offset", "-43200"}});
    test::ServiceHttp http(service.Port());
    const auto guest = http.SignInGuest("guest_00112233445566cc");
    const test::ServiceReply reply = http.Post("/v1/time", Json::Object(), guest.ticket);
    ASSERT_TRUE(reply.Ok()) << reply.body.Dump();
    const std::optional<DateTime> answered = DateTime::Parse(reply.body["Time"].AsString());
    ASSERT_TRUE(answered) << reply.body.Dump();
    // The offset is 43,200 seconds, or 12 hours: with a first reading at 15:00, the answer must
    // lie from 03:00 up to, but not including, 04:00.
    EXPECT_GE(*answered, before.AddHours(-12));
    EXPECT_LT(*answered, before.AddHours(-11)) << "the service's own time, twelve hours back";
}

}  // namespace
}  // namespace qv
