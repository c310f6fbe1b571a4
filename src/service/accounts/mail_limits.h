// How many mails a mailbox gets: a few at once, then one every so often (`MailQueue::kPerRecipient`). The counts are
// rows of the store, so that every service on one database counts the same mails, and a restart forgets none: a
// stranger who asks for a mailbox's mail through each service behind a load balancer in turn gets no more of it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "service/http/rate_limiter.h"

namespace qv::service {

class Store;

inline constexpr const char* kMailLimits = "mail_limits";

// Spends one of the mailbox's mails at `nowMs` of the service's clock, in a transaction of its own; false, spending
// none, when it has none left. Throws StoreError.
bool AdmitMailTo(Store& store, const std::string& mailbox, RateLimit limit, int64_t nowMs);
// Deletes the counts that are full again (the same as none), a batch to a transaction; answers how many.
int64_t PruneMailLimits(Store& store, RateLimit limit, int64_t nowMs, int64_t batch,
                        const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
