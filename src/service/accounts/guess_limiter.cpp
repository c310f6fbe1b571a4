#include "service/accounts/guess_limiter.h"

#include <algorithm>

#include "service/service_error.h"

namespace qv::service {

namespace {

constexpr size_t kMaxKeys = 200'000;

int64_t HoldAfter(int guesses) {
    const int beyond = guesses - GuessLimiter::kFreeGuesses;
    if (beyond < 0) return 0;
    return std::min(GuessLimiter::kLongestHoldMs, GuessLimiter::kFirstHoldMs << std::min(beyond, 20));
}

}  // namespace

void GuessLimiter::Admit(std::initializer_list<std::string> keys, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    // Past the bound, the keys are looked over at most once a second: while they are all recent or held, a look at
    // each guess would cost every sign-in a walk over all of them.
    if (_counts.size() >= kMaxKeys && (nowMs - _forgotMs >= kFirstHoldMs || nowMs < _forgotMs)) {
        ForgetOld(nowMs);
        _forgotMs = nowMs;
    }
    for (const std::string& key : keys) {
        const auto found = _counts.find(key);
        if (found == _counts.end()) continue;
        if (nowMs - found->second.lastMs >= kForgetAfterMs) {
            _counts.erase(found);
        } else if (found->second.heldUntilMs > nowMs) {
            throw ServiceFailure(Errors::SignInHeld, "Too many attempts at this account; wait and try again");
        }
    }
    for (const std::string& key : keys) {
        Count& count = _counts[key];
        count.guesses += 1;
        count.lastMs = nowMs;
        count.heldUntilMs = nowMs + HoldAfter(count.guesses);
    }
}

void GuessLimiter::Succeeded(std::initializer_list<std::string> keys) {
    std::lock_guard lock(_mutex);
    for (const std::string& key : keys) _counts.erase(key);
}

// Keys held now stay, however many there are: forgetting them would free their guesses.
void GuessLimiter::ForgetOld(int64_t nowMs) {
    std::erase_if(_counts, [&](const auto& entry) {
        return entry.second.heldUntilMs <= nowMs && nowMs - entry.second.lastMs >= kFirstHoldMs;
    });
}

}  // namespace qv::service
