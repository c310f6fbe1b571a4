/*
 * Plain arithmetic on the times passed in: doubling waits up to a cap, and two cut-offs counted
 * from the mail's keeping.
 */
#include "service/accounts/mail_retry.h"

#include <algorithm>

namespace qv::service {

std::optional<int64_t> NextTryMs(const MailRetry& retry, int64_t keptMs, int64_t failures, int64_t nowMs) {
    const int64_t lastMs = keptMs + retry.triedForMs;
    if (nowMs >= lastMs) return std::nullopt;
    int64_t waitMs = retry.firstMs;
    // By default failure 1 waits 30 s and failure 5 480 s; failure 6 reaches 960 s, cut to 600
    // below.
    for (int64_t i = 1; i < failures && waitMs < retry.longestMs; ++i) waitMs *= 2;
    // A wait that would pass the end is shortened, so a last try falls at `lastMs` itself.
    return std::min(nowMs + std::min(waitMs, retry.longestMs), lastMs);
}

bool IsTooLate(const MailRetry& retry, int64_t keptMs, int64_t nowMs) { return nowMs >= keptMs + retry.usefulForMs; }

}  // namespace qv::service
