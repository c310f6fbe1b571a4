#include "service/accounts/guess_limiter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "service/service_error.h"

namespace qv::service {
namespace {

constexpr int64_t kStart = 1'800'000'000'000;

bool Admitted(GuessLimiter& limiter, const std::string& key, int64_t nowMs) {
    try {
        limiter.Admit({key}, nowMs);
        return true;
    } catch (const ServiceFailure& failure) {
        EXPECT_STREQ(failure.kind.name, "SignInHeld");
        return false;
    }
}

TEST(GuessLimiterTest, AFewGuessesAreFreeAndEachOneAfterHoldsTheKeyTwiceAsLong) {
    GuessLimiter limiter;
    for (int i = 0; i < GuessLimiter::kFreeGuesses; ++i) EXPECT_TRUE(Admitted(limiter, "email:a@b.org", kStart));
    int64_t now = kStart;
    for (const int64_t hold : {1'000, 2'000, 4'000, 8'000}) {
        EXPECT_FALSE(Admitted(limiter, "email:a@b.org", now + hold - 1)) << hold;
        EXPECT_TRUE(Admitted(limiter, "email:a@b.org", now + hold)) << hold;
        now += hold;
    }
    EXPECT_TRUE(Admitted(limiter, "email:c@d.org", now)) << "another key is not held";
}

TEST(GuessLimiterTest, TheHoldStopsAtItsLongestAndTheRightSecretOrAnHourForgetsTheCount) {
    GuessLimiter limiter;
    int64_t now = kStart;
    for (int i = 0; i < 40; ++i) {
        while (!Admitted(limiter, "player:P1", now)) now += 1'000;
    }
    EXPECT_FALSE(Admitted(limiter, "player:P1", now + GuessLimiter::kLongestHoldMs - 1));
    EXPECT_TRUE(Admitted(limiter, "player:P1", now + GuessLimiter::kLongestHoldMs));
    limiter.Succeeded({"player:P1"});
    for (int i = 0; i < GuessLimiter::kFreeGuesses; ++i) EXPECT_TRUE(Admitted(limiter, "player:P1", now));
    EXPECT_FALSE(Admitted(limiter, "player:P1", now + 1));

    now += GuessLimiter::kForgetAfterMs;
    for (int i = 0; i < GuessLimiter::kFreeGuesses; ++i) EXPECT_TRUE(Admitted(limiter, "player:P1", now));
}

TEST(GuessLimiterTest, AGuessAtTwoKeysIsHeldWhenEitherIsAndCountsAtNeitherThen) {
    GuessLimiter limiter;
    for (int i = 0; i < GuessLimiter::kFreeGuesses; ++i) limiter.Admit({"player:P1"}, kStart);
    EXPECT_THROW(limiter.Admit({"email:a@b.org", "player:P1"}, kStart), ServiceFailure);
    for (int i = 0; i < GuessLimiter::kFreeGuesses; ++i) EXPECT_TRUE(Admitted(limiter, "email:a@b.org", kStart));
}

// A crowd of guesses at many addresses, all recent, fills the limiter past its bound; the guesses that follow still
// cost no walk over all the keys each.
TEST(GuessLimiterTest, ManyRecentKeysKeepEachGuessQuick) {
    GuessLimiter limiter;
    for (int i = 0; i < GuessLimiter::kFreeGuesses; ++i) limiter.Admit({"email:victim"}, kStart);
    for (int i = 0; i < 200'000; ++i) limiter.Admit({"email:crowd" + std::to_string(i)}, kStart);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20'000; ++i) limiter.Admit({"email:more" + std::to_string(i)}, kStart + 1 + i / 100);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << "20,000 guesses beside 200,000 recent keys";
    EXPECT_FALSE(Admitted(limiter, "email:victim", kStart + 500)) << "a held key stays held";
}

}  // namespace
}  // namespace qv::service
