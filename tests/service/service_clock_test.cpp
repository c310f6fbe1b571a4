#include "service/service_clock.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/date_time.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

TEST(ServiceClockTest, FollowsTheTimeInItsFileWhileTheFileHoldsOne) {
    TempFolder folder;
    const std::string file = folder.Path() + "/now";
    const DateTime before = service::ServiceClock::UtcNow();
    service::ServiceClock::FollowFile(file);
    EXPECT_GE(service::ServiceClock::UtcNow(), before) << "no file yet: the system's time";

    std::ofstream(file) << "2026-12-26T12:00:00Z\n";
    EXPECT_EQ(service::ServiceClock::UtcNow(), *DateTime::Parse("2026-12-26T12:00:00Z"));
    std::ofstream(file, std::ios::trunc) << "2026-12-26T13:10:00Z\n";
    EXPECT_EQ(service::ServiceClock::UtcNow(), *DateTime::Parse("2026-12-26T13:10:00Z"));

    std::ofstream(file, std::ios::trunc) << "half a time";
    EXPECT_GE(service::ServiceClock::UtcNow(), before);
    service::ServiceClock::FollowFile("");
    EXPECT_GE(service::ServiceClock::UtcNow(), before);
}

}  // namespace
}  // namespace qv
