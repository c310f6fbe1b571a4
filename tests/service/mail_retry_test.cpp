#include "service/accounts/mail_retry.h"

#include <gtest/gtest.h>

namespace qv::service {
namespace {

constexpr int64_t kMinute = 60'000;

// The first try again within a minute, then waits that double to ten minutes, and a last try 45 minutes after the
// mail was kept, while the code that it tells still works.
TEST(MailRetryTest, TriesComeSoonThenLessOftenUntilTheirTimeIsOver) {
    const MailRetry retry;
    const struct {
        int64_t failures;
        int64_t nowMs;
        std::optional<int64_t> nextMs;
    } cases[] = {
        {1, 0, kMinute / 2},
        {2, kMinute / 2, kMinute * 3 / 2},
        {3, kMinute * 3 / 2, kMinute * 7 / 2},
        {6, 20 * kMinute, 30 * kMinute},
        {40, 30 * kMinute, 40 * kMinute},
        {8, 40 * kMinute, 45 * kMinute},
        {9, 45 * kMinute, std::nullopt},
        {2, 50 * kMinute, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(NextTryMs(retry, 0, test.failures, test.nowMs), test.nextMs)
            << test.failures << " failures, the last at " << test.nowMs;
    }
    EXPECT_FALSE(IsTooLate(retry, 0, 59 * kMinute));
    EXPECT_TRUE(IsTooLate(retry, 0, kAccountCodeLifetimeMs)) << "its code is no use by then";
}

}  // namespace
}  // namespace qv::service
