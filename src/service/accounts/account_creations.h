// How many accounts one address makes: guest accounts cost nothing to ask for, and each keeps a profile for good, so
// an address (an IPv6 caller's /64) makes a few at once and then some in a minute and in a day, generously enough for
// the many players behind one carrier's address. The counts are rows of the store, so that every service on one
// database counts the same accounts and a restart forgets none of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "service/http/rate_limiter.h"

namespace qv::service {

class Store;
class Transaction;

struct AccountCreationLimits {
    RateLimit perMinute{1, 60};  // 60 at once, then one a second
    int perDay = 1000;           // and 1,000 in any 24 hours, counted by the hour they were made in
    // No limit at all: the operator lifted the limits of an address (`--address-rate 0`), for callers that all reach
    // the service through one address that it cannot see past.
    bool IsOff() const { return perMinute.rate <= 0 && perDay <= 0; }
};

inline constexpr const char* kAccountCreations = "account_creations";

// Counts an account that `address` makes in the caller's transaction, or throws ServiceFailure (rate_limited, 429)
// while the address has made its share, counting nothing. An empty address is not counted.
void CountAccountCreation(Transaction& tx, const std::string& address, const AccountCreationLimits& limits,
                          int64_t nowMs);
// Deletes the counts of the addresses that could make their whole share again, a batch to a transaction; answers how
// many.
int64_t PruneAccountCreations(Store& store, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
