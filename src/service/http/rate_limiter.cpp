#include "service/http/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace qv::service {

namespace {

// A shard that grows past this forgets its full buckets, which are the same as new ones.
constexpr size_t kMaxBucketsPerShard = 50'000;

}  // namespace

double TokensAfter(double tokens, double seconds, RateLimit limit) {
    if (limit.rate <= 0) return limit.burst;
    return std::min(limit.burst, tokens + std::max(seconds, 0.0) * limit.rate);
}

int64_t MsUntilFull(double tokens, RateLimit limit) {
    if (limit.rate <= 0) return 0;
    return static_cast<int64_t>((limit.burst - tokens) * 1000 / limit.rate) + 1;
}

bool RateLimiter::Allow(const std::string& key, RateLimit limit, Clock::time_point now) {
    return Refill(key, limit, now, true);
}

bool RateLimiter::HasToken(const std::string& key, RateLimit limit, Clock::time_point now) {
    return Refill(key, limit, now, false);
}

bool RateLimiter::Refill(const std::string& key, RateLimit limit, Clock::time_point now, bool take) {
    if (limit.rate <= 0) return true;
    Shard& shard = _shards[std::hash<std::string>{}(key) % _shards.size()];
    std::lock_guard lock(shard.mutex);
    // Looked over at most once a second: buckets that refill slowly (a recipient's mail) stay unfull for long, and a
    // look at every call would cost each a walk over all of them.
    if (shard.buckets.size() > kMaxBucketsPerShard &&
        (now - shard.swept >= std::chrono::seconds(1) || now < shard.swept)) {
        // Each by its own limit: the keys of a shard are limited alike only by chance.
        std::erase_if(shard.buckets, [&](const auto& entry) { return now >= entry.second.full; });
        shard.swept = now;
    }
    auto [found, added] = shard.buckets.try_emplace(key, Bucket{limit.burst, now, now});
    Bucket& bucket = found->second;
    bucket.tokens = TokensAfter(bucket.tokens, std::chrono::duration<double>(now - bucket.filled).count(), limit);
    bucket.filled = now;
    const bool allowed = bucket.tokens >= 1;
    if (allowed && take) bucket.tokens -= 1;
    bucket.full = now + std::chrono::milliseconds(MsUntilFull(bucket.tokens, limit));
    return allowed;
}

}  // namespace qv::service
