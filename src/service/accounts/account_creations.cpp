#include "service/accounts/account_creations.h"

#include <algorithm>
#include <optional>

#include "base/hash.h"
#include "base/json.h"
#include "service/service_error.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

// An address's two buckets as they stood at `atMs`, and when both are full again.
struct Counted {
    double minute = 0;
    double day = 0;
    int64_t atMs = 0;
    int64_t fullMs = 0;
};

double Refilled(double tokens, int64_t sinceMs, RateLimit limit) {
    if (limit.rate <= 0) return limit.burst;
    return std::min(limit.burst, tokens + static_cast<double>(sinceMs) * limit.rate / 1000);
}

int64_t MsUntilFull(double tokens, RateLimit limit) {
    if (limit.rate <= 0) return 0;
    return static_cast<int64_t>((limit.burst - tokens) * 1000 / limit.rate) + 1;
}

// The buckets refilled up to `nowMs`; full for an address without a row.
Counted ReadCounted(const std::optional<std::string>& text, const AccountCreationLimits& limits, int64_t nowMs) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    if (!row || !row->IsObject()) return {limits.perMinute.burst, limits.perDay.burst, nowMs};
    const int64_t since = std::max<int64_t>(0, nowMs - (*row)["atMs"].AsInt64());
    return {Refilled((*row)["minute"].AsDouble(), since, limits.perMinute),
            Refilled((*row)["day"].AsDouble(), since, limits.perDay), nowMs};
}

std::string KeyOf(const std::string& address) { return "created:" + Sha256Hex(address); }

}  // namespace

void CountAccountCreation(Transaction& tx, const std::string& address, const AccountCreationLimits& limits,
                          int64_t nowMs) {
    if (address.empty() || limits.IsOff()) return;
    const std::string key = KeyOf(address);
    Counted counted = ReadCounted(tx.FindRowForUpdate(kAccountCreations, key), limits, nowMs);
    const bool minuteLeft = limits.perMinute.rate <= 0 || counted.minute >= 1;
    const bool dayLeft = limits.perDay.rate <= 0 || counted.day >= 1;
    if (!dayLeft) {
        throw ServiceFailure(Errors::RateLimited, "This address has made its new accounts for today; try again later");
    }
    if (!minuteLeft) {
        throw ServiceFailure(Errors::RateLimited, "Too many new accounts from this address; try again in a minute");
    }
    counted.minute -= 1;
    counted.day -= 1;
    counted.fullMs =
        nowMs + std::max(MsUntilFull(counted.minute, limits.perMinute), MsUntilFull(counted.day, limits.perDay));
    tx.SaveRow(
        kAccountCreations,
        {key,
         Json::Object(
             {{"minute", counted.minute}, {"day", counted.day}, {"atMs", counted.atMs}, {"fullMs", counted.fullMs}})
             .Dump()});
}

int64_t PruneAccountCreations(Store& store, int64_t nowMs, int64_t batch, const std::atomic<bool>* stop) {
    return PruneRows(
        store, kAccountCreations, batch,
        [nowMs](Transaction&, const SharedRow& row) {
            const std::optional<Json> fields = Json::Parse(row.value);
            return !fields || !fields->IsObject() || (*fields)["fullMs"].AsInt64() <= nowMs;
        },
        stop);
}

}  // namespace qv::service
