#include "service/http/rate_limiter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace qv::service {
namespace {

using std::chrono::milliseconds;

// A recipient's mail: three at once, then one every ten minutes, so a bucket stays unfull for half an hour.
constexpr RateLimit kSlow{1.0 / 600, 3};

// Many recipients in a few minutes fill the limiter past its bound; the calls that follow cost no walk over all the
// buckets each, and a spent bucket stays spent.
TEST(RateLimiterTest, ManySlowBucketsKeepEachCallQuick) {
    RateLimiter limiter;
    const RateLimiter::Clock::time_point start = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("victim", kSlow, start));
    for (int i = 0; i < 900'000; ++i) limiter.Allow("r" + std::to_string(i), kSlow, start);
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 20'000; ++i) limiter.Allow("s" + std::to_string(i), kSlow, start + milliseconds(i / 100));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_LT(seconds, 2.0) << "20,000 calls beside 900,000 unfull buckets";
    EXPECT_FALSE(limiter.Allow("victim", kSlow, start + milliseconds(300)));
}

// A crowded shard forgets a bucket only once it has refilled by its own limit, whatever the limit of the call that
// looks them over: an address's events, spent, stay spent beside its quickly refilled calls.
TEST(RateLimiterTest, ACrowdedShardForgetsEachBucketByItsOwnLimit) {
    constexpr RateLimit kEvents{5, 300};
    constexpr RateLimit kCalls{2000, 4000};
    RateLimiter limiter;
    const RateLimiter::Clock::time_point start = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(limiter.Allow("e:victim", kEvents, start));
    for (int i = 0; i < 900'000; ++i) limiter.Allow("a:" + std::to_string(i), kCalls, start);
    const RateLimiter::Clock::time_point later = start + std::chrono::seconds(2);
    // Calls of other addresses, which look over every shard.
    for (int i = 0; i < 1000; ++i) limiter.Allow("a:later" + std::to_string(i), kCalls, later);
    int allowed = 0;
    while (allowed < 300 && limiter.Allow("e:victim", kEvents, later)) ++allowed;
    EXPECT_EQ(allowed, 10) << "two seconds of five events";
}

// A look at a bucket spends nothing: what is counted once it happened (an answer kept) is checked before and spent
// after.
TEST(RateLimiterTest, ALookSpendsNothing) {
    constexpr RateLimit kTwo{1, 2};
    RateLimiter limiter;
    const RateLimiter::Clock::time_point start = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.HasToken("k", kTwo, start));
    EXPECT_TRUE(limiter.Allow("k", kTwo, start));
    EXPECT_TRUE(limiter.Allow("k", kTwo, start));
    EXPECT_FALSE(limiter.HasToken("k", kTwo, start));
    EXPECT_TRUE(limiter.HasToken("k", kTwo, start + std::chrono::seconds(1)));
}

}  // namespace
}  // namespace qv::service
