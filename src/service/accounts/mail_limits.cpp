#include "service/accounts/mail_limits.h"

#include <algorithm>
#include <optional>

#include "base/hash.h"
#include "base/json.h"
#include "service/store/conflict_retry.h"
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

// What it has left at `nowMs`: a clock stepped back earns none.
double LeftAt(const Bucket& bucket, RateLimit limit, int64_t nowMs) {
    const double seconds = static_cast<double>(std::max<int64_t>(nowMs - bucket.filledMs, 0)) / 1000;
    return std::min(limit.burst, bucket.left + seconds * limit.rate);
}

// Addresses are kept as digests, as the guesses' keys are.
std::string KeyOf(const std::string& mailbox) { return "mailbox:" + Sha256Hex(mailbox); }

}  // namespace

bool AdmitMailTo(Store& store, const std::string& mailbox, RateLimit limit, int64_t nowMs) {
    if (limit.rate <= 0) return true;
    const std::string key = KeyOf(mailbox);
    return RunAgainOnConflict([&] {
        std::unique_ptr<Transaction> tx = store.Begin();
        const double left = LeftAt(ReadBucket(tx->FindRowForUpdate(kMailLimits, key), limit, nowMs), limit, nowMs);
        if (left < 1) return false;
        tx->SaveRow(kMailLimits, {key, Json::Object({{"left", left - 1}, {"filledMs", nowMs}}).Dump()});
        tx->Commit();
        return true;
    });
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
