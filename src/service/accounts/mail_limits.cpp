#include "service/accounts/mail_limits.h"

#include <algorithm>
#include <optional>

#include "base/hash.h"
#include "base/json.h"
#include "service/accounts/account_codes.h"
#include "service/accounts/email_rules.h"
#include "service/accounts/kept_mail.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// A mailbox's count: the mails that it has left, as of `filledMs`.
struct Bucket {
    double left = 0;
    int64_t filledMs = 0;
};

Bucket ReadBucket(const std::optional<std::string>& text, RateLimit limit, int64_t nowMs) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    if (!row || !row->IsObject()) return {limit.burst, nowMs};
    return {(*row)["left"].AsDouble(), (*row)["filledMs"].AsInt64()};
}

double LeftAt(const Bucket& bucket, RateLimit limit, int64_t nowMs) {
    return TokensAfter(bucket.left, static_cast<double>(nowMs - bucket.filledMs) / 1000, limit);
}

// Addresses are kept as digests, as the guesses' keys are.
std::string KeyOf(const std::string& mailbox, MailKind kind) {
    const char* prefix = kind == MailKind::Reset ? "resets:" : kind == MailKind::Notice ? "notices:" : "mailbox:";
    return prefix + Sha256Hex(mailbox);
}

}  // namespace

MailKind KindOf(const Mail& mail) {
    if (mail.code.table.empty()) return MailKind::Notice;
    return mail.code.table == kPasswordResets ? MailKind::Reset : MailKind::Confirmation;
}

bool KeepLimitedMail(Transaction& tx, const Mail& mail, int64_t nowMs) {
    const std::string key = KeyOf(MailboxOf(mail.to), KindOf(mail));
    const Bucket bucket = ReadBucket(tx.FindRowForUpdate(kMailLimits, key), kMailsPerMailbox, nowMs);
    const double left = LeftAt(bucket, kMailsPerMailbox, nowMs);
    if (left < 1 || !KeepMail(tx, mail, nowMs)) return false;
    // A service whose clock is behind the one that counted last leaves the count's time where it was: taking it back
    // would hand the service ahead the time between the two clocks again at its next mail.
    const int64_t filledMs = std::max(bucket.filledMs, nowMs);
    tx.SaveRow(kMailLimits, {key, Json::Object({{"left", left - 1}, {"filledMs", filledMs}}).Dump()});
    return true;
}

int64_t PruneMailLimits(Store& store, RateLimit limit, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop) {
    return PruneRows(
        store, kMailLimits, batch,
        [limit, nowMs](Transaction&, const SharedRow& row) {
            return LeftAt(ReadBucket(row.value, limit, nowMs), limit, nowMs) >= limit.burst;
        },
        stop);
}

}  // namespace qv::service
