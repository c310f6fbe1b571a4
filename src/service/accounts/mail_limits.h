// How many mails a mailbox gets: a few at once, then one every so often, of each kind. The counts are rows of the
// store, spent in the transaction that keeps the mail, so that every service on one database counts the same mails, a
// restart forgets none, and only a mail that goes out spends one: a request that mails nothing (for an address without
// an account) spends none of the share of the mails that do.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "service/accounts/mail_outbox.h"
#include "service/http/rate_limiter.h"

namespace qv::service {

class Store;
class Transaction;

inline constexpr const char* kMailLimits = "mail_limits";
// Three at once, then one every ten minutes.
inline constexpr RateLimit kMailsPerMailbox{1.0 / 600, 3};

// Each kind has a share of its own, so that the mails of one kind never leave a mailbox without the mail of another: a
// confirmation code, a reset code, and a notice that tells no code.
enum class MailKind { Confirmation, Reset, Notice };
MailKind KindOf(const Mail& mail);

// Keeps the mail in `tx` (`KeepMail`) and spends one of its mailbox's mails of its kind at `nowMs` of the service's
// clock; false, keeping and spending nothing, when the mailbox has none of them left or the outbox is full.
bool KeepLimitedMail(Transaction& tx, const Mail& mail, int64_t nowMs);
// Deletes the counts that are full again (the same as none), a batch to a transaction; answers how many.
int64_t PruneMailLimits(Store& store, RateLimit limit, int64_t nowMs, int64_t batch,
                        const std::atomic<bool>* stop = nullptr);

}  // namespace qv::service
