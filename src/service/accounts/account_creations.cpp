#include "service/accounts/account_creations.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/json.h"
#include "service/service_error.h"
#include "service/store/prune_rows.h"
#include "service/store/store.h"

namespace qv::service {

namespace {

constexpr int64_t kHourMs = 60 * 60'000;
// The day's count holds the hours that a day back from now reaches into: the one it began in, whole, and those after.
constexpr int64_t kHoursCounted = 25;

// An address's minute bucket as it stood at `atMs`, and the accounts that it made in each hour (by the hour's number
// since the epoch) of the day before.
struct Counted {
    double minute = 0;
    int64_t atMs = 0;
    std::vector<std::pair<int64_t, int>> hours;
};

// How long until the minute's bucket holds one account again, in whole seconds.
int SecondsUntilOne(double tokens, RateLimit limit) {
    return static_cast<int>(std::ceil(std::max(0.0, 1 - tokens) / limit.rate));
}

// The hours that a day back from `nowMs` still reaches.
void DropOldHours(Counted& counted, int64_t nowMs) {
    const int64_t first = nowMs / kHourMs - (kHoursCounted - 1);
    std::erase_if(counted.hours, [first](const auto& hour) { return hour.first < first; });
}

// A row kept before the day was counted by the hour holds a bucket of the day's share instead: what it had spent is
// taken as made in the hour of its last count.
void ReadOldDayBucket(const Json& row, const AccountCreationLimits& limits, Counted& counted) {
    const RateLimit day{static_cast<double>(limits.perDay) / 86'400, static_cast<double>(limits.perDay)};
    const int64_t since = std::max<int64_t>(0, counted.atMs - row["atMs"].AsInt64());
    const int spent =
        static_cast<int>(limits.perDay - TokensAfter(row["day"].AsDouble(), static_cast<double>(since) / 1000, day));
    if (spent > 0) counted.hours.emplace_back(row["atMs"].AsInt64() / kHourMs, spent);
}

// The counts brought up to `nowMs`; none made for an address without a row.
Counted ReadCounted(const std::optional<std::string>& text, const AccountCreationLimits& limits, int64_t nowMs) {
    const std::optional<Json> row = text ? Json::Parse(*text) : std::nullopt;
    if (!row || !row->IsObject()) return {limits.perMinute.burst, nowMs, {}};
    const int64_t since = std::max<int64_t>(0, nowMs - (*row)["atMs"].AsInt64());
    Counted counted{
        TokensAfter((*row)["minute"].AsDouble(), static_cast<double>(since) / 1000, limits.perMinute), nowMs, {}};
    if ((*row)["day"].HasValue()) ReadOldDayBucket(*row, limits, counted);
    for (const Json& hour : (*row)["hours"].Items())
        counted.hours.emplace_back(hour["hour"].AsInt64(), hour["made"].AsInt());
    DropOldHours(counted, nowMs);
    return counted;
}

// How long until the oldest hour of the day's count leaves it, in whole seconds.
int SecondsUntilTheDayFrees(const Counted& counted, int64_t nowMs) {
    if (counted.hours.empty()) return 1;
    const int64_t freedMs = (counted.hours.front().first + kHoursCounted) * kHourMs;
    return static_cast<int>(std::max<int64_t>(1, (freedMs - nowMs + 999) / 1000));
}

int MadeInTheDay(const Counted& counted) {
    int made = 0;
    for (const auto& hour : counted.hours) made += hour.second;
    return made;
}

void CountOneNow(Counted& counted, int64_t nowMs) {
    counted.minute -= 1;
    const int64_t hour = nowMs / kHourMs;
    if (!counted.hours.empty() && counted.hours.back().first == hour) {
        ++counted.hours.back().second;
    } else {
        counted.hours.emplace_back(hour, 1);
    }
}

std::string RowText(const Counted& counted, const AccountCreationLimits& limits) {
    Json hours = Json::Array();
    for (const auto& [hour, made] : counted.hours) hours.Push(Json::Object({{"hour", hour}, {"made", made}}));
    const int64_t dayOverMs = counted.hours.empty() ? 0 : (counted.hours.back().first + kHoursCounted) * kHourMs;
    const int64_t fullMs = std::max(counted.atMs + MsUntilFull(counted.minute, limits.perMinute), dayOverMs);
    return Json::Object(
               {{"minute", counted.minute}, {"atMs", counted.atMs}, {"hours", std::move(hours)}, {"fullMs", fullMs}})
        .Dump();
}

std::string KeyOf(const std::string& address) { return "created:" + Sha256Hex(address); }

}  // namespace

void CountAccountCreation(Transaction& tx, const std::string& address, const AccountCreationLimits& limits,
                          int64_t nowMs) {
    if (address.empty() || limits.IsOff()) return;
    const std::string key = KeyOf(address);
    Counted counted = ReadCounted(tx.FindRowForUpdate(kAccountCreations, key), limits, nowMs);
    const bool minuteLeft = limits.perMinute.rate <= 0 || counted.minute >= 1;
    const bool dayLeft = limits.perDay <= 0 || MadeInTheDay(counted) < limits.perDay;
    if (!dayLeft) {
        throw ServiceFailure(Errors::RateLimited, "This address has made its new accounts for today; try again later",
                             SecondsUntilTheDayFrees(counted, nowMs));
    }
    if (!minuteLeft) {
        throw ServiceFailure(Errors::RateLimited, "Too many new accounts from this address; try again in a minute",
                             SecondsUntilOne(counted.minute, limits.perMinute));
    }
    CountOneNow(counted, nowMs);
    tx.SaveRow(kAccountCreations, {key, RowText(counted, limits)});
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
