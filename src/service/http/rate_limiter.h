// Token buckets by key (an address, an account): each key earns `rate` calls a second, up to `burst` saved.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::service {

struct RateLimit {
    double rate = 0;  // calls a second; 0 turns the limit off
    double burst = 0;
};

// The bucket's calls `seconds` after it held `tokens`, refilled up to its burst; a time gone back earns none. A limit
// that is off is always full.
double TokensAfter(double tokens, double seconds, RateLimit limit);
// How long until a bucket that holds `tokens` is full again; 0 for a limit that is off.
int64_t MsUntilFull(double tokens, RateLimit limit);

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    bool Allow(const std::string& key, RateLimit limit, Clock::time_point now = Clock::now());
    // Whether the key has a call left, without spending it: for what is counted once it is known to have happened.
    bool HasToken(const std::string& key, RateLimit limit, Clock::time_point now = Clock::now());

private:
    // Fills the key's bucket up to `now` and answers whether a call is left (always, when the limit is off); `take`
    // spends it.
    bool Refill(const std::string& key, RateLimit limit, Clock::time_point now, bool take);

    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
        Clock::time_point full;  // when it holds its burst again, by its own limit
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
        Clock::time_point swept;  // when its full buckets were last forgotten
    };

    std::array<Shard, 16> _shards;
};

}  // namespace qv::service
