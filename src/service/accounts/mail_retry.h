// When a mail that the relay did not take is tried again. A relay that is down or says "try again later" (4xx) is
// tried again soon and then less and less often, for a bounded time: the mails tell codes that work for an hour, and
// one that arrives after its code has expired is no use.
#pragma once

#include <cstdint>
#include <optional>

#include "service/accounts/account_codes.h"

namespace qv::service {

struct MailRetry {
    int64_t firstMs = 30'000;                      // the first try again, half a minute after the first failure
    int64_t longestMs = 10 * 60'000;               // the waits double up to this
    int64_t triedForMs = 45 * 60'000;              // from the mail's keeping: the last try
    int64_t usefulForMs = kAccountCodeLifetimeMs;  // a mail not tried by then is given up untried
};
static_assert(MailRetry{}.triedForMs < kAccountCodeLifetimeMs, "a mail's last try comes while its code still works");

// When the mail kept at `keptMs`, which has now failed `failures` times, the last at `nowMs`, is tried again; none
// when its time for tries is over and it is given up.
std::optional<int64_t> NextTryMs(const MailRetry& retry, int64_t keptMs, int64_t failures, int64_t nowMs);

// Whether a mail that comes to be tried at `nowMs` is too late to be of use, and is given up untried.
bool IsTooLate(const MailRetry& retry, int64_t keptMs, int64_t nowMs);

}  // namespace qv::service
