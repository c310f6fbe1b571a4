// How many accounts one address makes: a burst at once, then a minute's and a day's share, counted in the store so that
// two services on one database count them together.
#include "service/accounts/account_creations.h"

#include <gtest/gtest.h>

#include "base/hash.h"
#include "base/json.h"
#include "service/retention.h"
#include "service/service_error.h"
#include "service/store/store.h"
#include "store/every_store.h"

namespace qv::test {
namespace {

using namespace service;

class AccountCreationsTest : public EveryStoreTest {
protected:
    // Whether the address may make one more account at `nowMs`, on the given store.
    bool Make(Store& on, const std::string& address, int64_t nowMs) {
        auto tx = on.Begin();
        try {
            CountAccountCreation(*tx, address, limits, nowMs);
        } catch (const ServiceFailure& refused) {
            EXPECT_EQ(refused.kind.status, 429);
            EXPECT_STREQ(refused.kind.name, "rate_limited");
            retryAfterSeconds = refused.retryAfterSeconds;
            return false;
        }
        tx->Commit();
        return true;
    }
    int MakeUntilRefused(const std::string& address, int64_t nowMs) {
        int made = 0;
        while (made < 10'000 && Make(made % 2 && other ? *other : *store, address, nowMs)) ++made;
        return made;
    }

    AccountCreationLimits limits;
    int retryAfterSeconds = 0;  // the last refusal's
    // A second service on the same database (SQLite's one writer is the service's own).
    std::unique_ptr<Store> other = cluster ? Open() : nullptr;
};

constexpr int64_t kStart = 1'800'000'000'000;
constexpr int64_t kSecond = 1'000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

TEST_P(AccountCreationsTest, AnAddressMakesABurstThenAMinutesAndADaysShareAcrossServices) {
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", kStart), 60) << "at once (on PostgreSQL, on two services in turn)";
    EXPECT_TRUE(Make(*store, "203.0.113.6", kStart)) << "another address";
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", kStart + 5 * kSecond), 5) << "one a second after";

    // Asking every five minutes for two days: never more than the day's share in any 24 hours, and the share again
    // once the day of the first ones has passed.
    std::vector<std::pair<int64_t, int>> made{{kStart, 65}};
    for (int64_t now = kStart + 5 * kMinute; now < kStart + 2 * kDay; now += 5 * kMinute)
        made.emplace_back(now, MakeUntilRefused("203.0.113.5", now));
    int most = 0;
    for (const auto& [from, _] : made) {
        int inTheDay = 0;
        for (const auto& [at, count] : made) inTheDay += at >= from && at < from + kDay ? count : 0;
        most = std::max(most, inTheDay);
    }
    EXPECT_EQ(most, 1'000) << "the most made in any 24 hours";
    int total = 0;
    for (const auto& [at, count] : made) total += count;
    EXPECT_EQ(total, 2'000) << "two days' shares whole: the start is on the hour, which the day's count rounds to";
}

// A refusal says when the next account may be made: the minute's share has one again in a second, the day's once the
// hour of its first accounts has left the day.
TEST_P(AccountCreationsTest, ARefusalSaysWhenTheNextAccountMayBeMade) {
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", kStart), 60);
    EXPECT_EQ(retryAfterSeconds, 1);
    limits.perMinute = RateLimit{};
    EXPECT_EQ(MakeUntilRefused("203.0.113.6", kStart), 1'000);
    EXPECT_EQ(retryAfterSeconds, 25 * 3600) << "the start is on the hour, which leaves the day 25 hours on";
}

TEST_P(AccountCreationsTest, TheCountsOfAnAddressGoOnceItCouldMakeItsWholeShareAgain) {
    ASSERT_TRUE(Make(*store, "203.0.113.5", kStart));
    ASSERT_EQ(MakeUntilRefused("203.0.113.6", kStart), 60);
    EXPECT_EQ(PruneAccountCreations(*store, kStart + 120 * kSecond, 100), 0) << "the day still counts them";
    EXPECT_EQ(PruneOnce(*store, "", DateTime::FromUnixMilliseconds(kStart + kDay + 2 * kHour)).featureRows, 2)
        << "in the retention's pass, once the day of their hour is over";
    limits = {RateLimit{}, 0};
    EXPECT_EQ(MakeUntilRefused("203.0.113.6", kStart + kDay / 10), 10'000) << "no limit at all";
}

// A count kept before the day was counted by the hour still holds what it had spent of the day's share.
TEST_P(AccountCreationsTest, ACountKeptAsADaysBucketStillHoldsWhatItSpent) {
    {
        auto tx = store->Begin();
        tx->SaveRow(kAccountCreations,
                    {"created:" + Sha256Hex("203.0.113.5"),
                     Json::Object({{"minute", 60}, {"day", 10}, {"atMs", kStart}, {"fullMs", kStart + kDay}}).Dump()});
        tx->Commit();
    }
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", kStart), 10);
}

QV_ON_EVERY_STORE(AccountCreationsTest);

}  // namespace
}  // namespace qv::test
