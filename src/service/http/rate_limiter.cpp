#include "service/http/rate_limiter.h"

#include <functional>

namespace qv::service {

namespace {

// A shard that grows past this forgets its full buckets, which are the same as new ones.
constexpr size_t kMaxBucketsPerShard = 50'000;

}  // namespace

bool RateLimiter::Allow(const std::string& key, RateLimit limit, Clock::time_point now) {
    if (limit.rate <= 0) return true;
    Shard& shard = _shards[std::hash<std::string>{}(key) % _shards.size()];
    std::lock_guard lock(shard.mutex);
    if (shard.buckets.size() > kMaxBucketsPerShard) {
        std::erase_if(shard.buckets, [&](const auto& entry) {
            return std::chrono::duration<double>(now - entry.second.filled).count() * limit.rate >= limit.burst;
        });
    }
    auto [found, added] = shard.buckets.try_emplace(key, Bucket{limit.burst, now});
    Bucket& bucket = found->second;
    const double seconds = std::chrono::duration<double>(now - bucket.filled).count();
    bucket.tokens = std::min(limit.burst, bucket.tokens + seconds * limit.rate);
    bucket.filled = now;
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

}  // namespace qv::service
