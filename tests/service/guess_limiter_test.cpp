#include "service/accounts/guess_limiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "service/accounts/own_addresses.h"
#include "service/service_error.h"
#include "store/every_store.h"

namespace qv::service {
namespace {

using test::EveryStoreTest;

constexpr int64_t kStart = 1'800'000'000'000;
constexpr int kFree = GuessLimits::kFreeGuesses;

bool Admitted(Store& store, std::vector<std::string> keys, int64_t nowMs) {
    try {
        AdmitGuess(store, std::move(keys), nowMs);
        return true;
    } catch (const ServiceFailure& failure) {
        EXPECT_STREQ(failure.kind.name, "SignInHeld");
        return false;
    }
}

// How many seconds a held guess is told to wait, or 0 when it is admitted.
int HeldFor(Store& store, const std::vector<std::string>& keys, int64_t nowMs) {
    try {
        AdmitGuess(store, keys, nowMs);
        return 0;
    } catch (const ServiceFailure& failure) {
        return failure.retryAfterSeconds;
    }
}

void Forget(Store& store, const std::vector<std::string>& keys) {
    std::unique_ptr<Transaction> tx = store.Begin();
    ForgetGuesses(*tx, keys);
    tx->Commit();
}

class GuessLimiterTest : public EveryStoreTest {};

// 8 threads send 4 guesses each at one account at once, through the stores in turn; answers how many were admitted.
int AdmittedTogether(const std::vector<Store*>& stores) {
    std::atomic<int> admitted = 0;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                Store& through = *stores[t % stores.size()];
                if (Admitted(through, {AccountGuesses("P2"), TypedAddressGuesses("p2@b.org")}, kStart)) ++admitted;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    return admitted;
}

TEST_P(GuessLimiterTest, AFewGuessesAreFreeAndEachOneAfterHoldsTheKeyTwiceAsLong) {
    const std::string key = TypedAddressGuesses("a@b.org");
    for (int i = 0; i < kFree; ++i) EXPECT_TRUE(Admitted(*store, {key}, kStart));
    int64_t now = kStart;
    for (const int64_t hold : {1'000, 2'000, 4'000, 8'000}) {
        EXPECT_EQ(HeldFor(*store, {key}, now), hold / 1'000) << "the player is told the whole hold";
        EXPECT_FALSE(Admitted(*store, {key}, now + hold - 1)) << hold;
        EXPECT_TRUE(Admitted(*store, {key}, now + hold)) << hold;
        now += hold;
    }
    EXPECT_TRUE(Admitted(*store, {TypedAddressGuesses("c@d.org")}, now)) << "another key is not held";
}

TEST_P(GuessLimiterTest, TheHoldStopsAtItsLongestAndTheRightSecretForgetsTheCount) {
    const std::string key = AccountGuesses("P1");
    int64_t now = kStart;
    for (int i = 0; i < 40; ++i) {
        while (!Admitted(*store, {key}, now)) now += 1'000;
    }
    EXPECT_FALSE(Admitted(*store, {key}, now + GuessLimits::kLongestHoldMs - 1));
    EXPECT_TRUE(Admitted(*store, {key}, now + GuessLimits::kLongestHoldMs));
    Forget(*store, {key});
    for (int i = 0; i < kFree; ++i) EXPECT_TRUE(Admitted(*store, {key}, now));
    EXPECT_FALSE(Admitted(*store, {key}, now + 1));
}

TEST_P(GuessLimiterTest, AGuessAtTwoKeysIsHeldWhenEitherIsAndCountsAtNeitherThen) {
    for (int i = 0; i < kFree; ++i) AdmitGuess(*store, {AccountGuesses("P1")}, kStart);
    EXPECT_FALSE(Admitted(*store, {TypedAddressGuesses("a@b.org"), AccountGuesses("P1")}, kStart));
    for (int i = 0; i < kFree; ++i) EXPECT_TRUE(Admitted(*store, {TypedAddressGuesses("a@b.org")}, kStart));
}

// One wrong guess every period, for two days, from whoever: the count never grows, so the player who comes a minute
// after one of them still has the free guesses but one.
TEST_P(GuessLimiterTest, GuessesAgeAwaySoThatATrickleNeverBuildsAHold) {
    const std::string key = AccountGuesses("P1");
    int64_t now = kStart;
    for (int i = 0; i < 2 * 96; ++i, now += GuessLimits::kAgeMs) ASSERT_TRUE(Admitted(*store, {key}, now)) << i;
    now -= GuessLimits::kAgeMs - 60'000;
    for (int i = 1; i < kFree; ++i) EXPECT_TRUE(Admitted(*store, {key}, now)) << i;

    // A burst is held, and each period forgets one of its guesses: four periods after eight guesses, the next is the
    // fifth again, held after for a second.
    const std::string burst = AccountGuesses("P2");
    const int64_t burstStart = now;
    for (int i = 0; i < kFree + 3; ++i) {
        while (!Admitted(*store, {burst}, now)) now += 1'000;
    }
    EXPECT_FALSE(Admitted(*store, {burst}, now + 1));
    now = burstStart + 4 * GuessLimits::kAgeMs;
    EXPECT_TRUE(Admitted(*store, {burst}, now));
    EXPECT_FALSE(Admitted(*store, {burst}, now + 999));
    EXPECT_TRUE(Admitted(*store, {burst}, now + 1'000));
    now += 10 * GuessLimits::kAgeMs;
    for (int i = 0; i < kFree; ++i) EXPECT_TRUE(Admitted(*store, {burst}, now)) << "all forgotten " << i;
}

// Guesses sent together at one key through one service: each is counted before the next is judged.
TEST_P(GuessLimiterTest, GuessesSentTogetherAreCountedOneAfterAnother) {
    EXPECT_EQ(AdmittedTogether({store.get()}), kFree) << "of 32 guesses sent together";
}

// A count goes once every guess in it has aged away and its hold is over; the account takes its own with it.
TEST_P(GuessLimiterTest, CountsArePrunedOnceAgedAwayAndGoWithTheAccount) {
    AddPlayer("P1");
    AdmitGuess(*store, {TypedAddressGuesses("old@b.org")}, kStart);
    for (int i = 0; i < 3; ++i) AdmitGuess(*store, {TypedAddressGuesses("new@b.org")}, kStart + i * 60'000);
    const int64_t later = kStart + GuessLimits::kAgeMs + 1'000;
    EXPECT_EQ(PruneGuessCounts(*store, later, 2), 1) << "only the one guess has aged away";
    EXPECT_TRUE(store->BeginRead()->FindRow(kGuessCounts, TypedAddressGuesses("new@b.org")));

    AdmitGuess(*store, {AccountGuesses("P1"), OwnAddressGuesses("P1", "127.0.0.2")}, later);
    {
        std::unique_ptr<Transaction> tx = store->Begin();
        NoteOwnAddress(*tx, "P1", "127.0.0.2", kStart);
        tx->DeleteRowsOfPlayer("P1");
        tx->Commit();
    }
    std::unique_ptr<Transaction> read = store->BeginRead();
    EXPECT_FALSE(read->FindRow(kGuessCounts, AccountGuesses("P1")));
    EXPECT_FALSE(read->FindRow(kGuessCounts, OwnAddressGuesses("P1", "127.0.0.2")));
    EXPECT_FALSE(IsOwnAddress(*read, "P1", "127.0.0.2", kStart));
}

TEST_P(GuessLimiterTest, AnAddressStaysTheAccountsOwnForAMonthFromItsLastProof) {
    {
        std::unique_ptr<Transaction> tx = store->Begin();
        NoteOwnAddress(*tx, "P1", "127.0.0.2", kStart);
        NoteOwnAddress(*tx, "P1", "", kStart);
        tx->Commit();
    }
    std::unique_ptr<Transaction> read = store->BeginRead();
    EXPECT_TRUE(IsOwnAddress(*read, "P1", "127.0.0.2", kStart + kOwnAddressLifetimeMs - 1));
    EXPECT_FALSE(IsOwnAddress(*read, "P1", "127.0.0.2", kStart + kOwnAddressLifetimeMs));
    EXPECT_FALSE(IsOwnAddress(*read, "P2", "127.0.0.2", kStart)) << "another account's";
    EXPECT_FALSE(IsOwnAddress(*read, "P1", "127.0.0.3", kStart)) << "another address";
    EXPECT_FALSE(IsOwnAddress(*read, "P1", "", kStart)) << "no address proves anything";
    read.reset();
    EXPECT_EQ(PruneOwnAddresses(*store, kStart + kOwnAddressLifetimeMs - 1, 10), 0);
    EXPECT_EQ(PruneOwnAddresses(*store, kStart + kOwnAddressLifetimeMs, 10), 1);
}

QV_ON_EVERY_STORE(GuessLimiterTest);

// Behind a load balancer each service has a store of its own on one PostgreSQL: guesses spread over them, even sent
// all at once, are counted together. (Services share SQLite's file only one after another.)
class SharedGuessesTest : public EveryStoreTest {};

TEST_P(SharedGuessesTest, ServicesOnOneDatabaseCountTheSameGuesses) {
    const std::unique_ptr<Store> other = Open();
    const std::string key = AccountGuesses("P1");
    for (int i = 0; i < kFree; ++i) EXPECT_TRUE(Admitted(i % 2 ? *other : *store, {key}, kStart));
    EXPECT_FALSE(Admitted(*other, {key}, kStart));
    EXPECT_FALSE(Admitted(*store, {key}, kStart));
    EXPECT_EQ(AdmittedTogether({store.get(), other.get()}), kFree) << "of 32 guesses sent together through two";
}

INSTANTIATE_TEST_SUITE_P(, SharedGuessesTest, testing::Values(test::StoreKind::Postgres), test::StoreKindName);

}  // namespace
}  // namespace qv::service
