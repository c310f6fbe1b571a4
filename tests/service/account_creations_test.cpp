// How many accounts one address makes: a burst at once, then a minute's and a day's share, counted in the store so that
// two services on one database count them together.
#include "service/accounts/account_creations.h"

#include <gtest/gtest.h>

#include "service/retention.h"
#include "service/service_error.h"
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
    // A second service on the same database (SQLite's one writer is the service's own).
    std::unique_ptr<Store> other = cluster ? Open() : nullptr;
};

constexpr int64_t kStart = 1'800'000'000'000;
constexpr int64_t kSecond = 1'000;
constexpr int64_t kDay = 86'400'000;

TEST_P(AccountCreationsTest, AnAddressMakesABurstThenAMinutesAndADaysShareAcrossServices) {
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", kStart), 60) << "at once (on PostgreSQL, on two services in turn)";
    EXPECT_TRUE(Make(*store, "203.0.113.6", kStart)) << "another address";
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", kStart + 5 * kSecond), 5) << "one a second after";

    int64_t now = kStart + 5 * kSecond;
    int made = 65;
    for (; made < 2'000 && now < kStart + kDay; now += 60 * kSecond) made += MakeUntilRefused("203.0.113.5", now);
    EXPECT_EQ(made, 1'000 + static_cast<int>((now - 60 * kSecond - kStart) * 1'000 / kDay))
        << "a day's share, and what it earned back meanwhile, however many minutes' shares passed";
    EXPECT_EQ(MakeUntilRefused("203.0.113.5", now + kDay), 60) << "a day later, the burst again";
}

TEST_P(AccountCreationsTest, TheCountsOfAnAddressGoOnceItCouldMakeItsWholeShareAgain) {
    ASSERT_TRUE(Make(*store, "203.0.113.5", kStart));
    ASSERT_EQ(MakeUntilRefused("203.0.113.6", kStart), 60);
    EXPECT_EQ(PruneAccountCreations(*store, kStart + 60 * kSecond, 100), 0);
    EXPECT_EQ(PruneAccountCreations(*store, kStart + 120 * kSecond, 100), 1) << "a day's thousandth is earned back";
    EXPECT_EQ(PruneOnce(*store, "", DateTime::FromUnixMilliseconds(kStart + kDay / 10)).featureRows, 1)
        << "sixty of them, in the retention's pass";
    limits = {RateLimit{}, RateLimit{}};
    EXPECT_EQ(MakeUntilRefused("203.0.113.6", kStart + kDay / 10), 10'000) << "no limit at all";
}

QV_ON_EVERY_STORE(AccountCreationsTest);

}  // namespace
}  // namespace qv::test
