// Guesses at a secret (a password, a mailed code), limited by what they are aimed at (an account, an address typed)
// rather than by who sends them, so that guesses from many addresses at one account are held back as from one. Each
// key has a few free guesses; every guess after them holds the key for twice as long as the one before, up to a limit.
// A guess is counted as it is admitted, before it is judged, so that guesses sent together cannot all pass as free;
// the right secret forgets the count.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::service {

class GuessLimiter {
public:
    static constexpr int kFreeGuesses = 5;
    static constexpr int64_t kFirstHoldMs = 1'000;
    static constexpr int64_t kLongestHoldMs = 15 * 60'000;
    // A key with no guess for this long starts again with its free guesses.
    static constexpr int64_t kForgetAfterMs = 60 * 60'000;

    // Counts a guess at every key, or throws ServiceFailure (SignInHeld) while one of them is held, counting none.
    void Admit(std::initializer_list<std::string> keys, int64_t nowMs);
    // The guess was right: its keys start again.
    void Succeeded(std::initializer_list<std::string> keys);

private:
    struct Count {
        int guesses = 0;
        int64_t lastMs = 0;
        int64_t heldUntilMs = 0;
    };

    void ForgetOld(int64_t nowMs);

    std::mutex _mutex;
    std::unordered_map<std::string, Count> _counts;
    int64_t _forgotMs = 0;  // when the keys were last looked over
};

}  // namespace qv::service
