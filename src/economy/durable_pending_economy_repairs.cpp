// The journal's times and leases, and the projection repairs of committed requests.
#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "economy/durable_pending_economy.h"
#include "economy/durable_pending_economy_state.h"
#include "economy/rules/economy_request_rules.h"

namespace qv::DurablePendingEconomy {
namespace {

using namespace detail;
namespace Rules = EconomyRequestRules;

// DueTime's cap on how far ahead a stored moment may lie. As a sum it stays 45 s above the longest
// automatic retry delay, so a wait of that length or an in-flight lease is not taken for a bad
// time.
constexpr int kLongestWaitSeconds = Rules::MaxAutomaticRetryDelaySeconds + InFlightLeaseSeconds;

// An unreadable creation time never counts as too old, so such a record can reach its end only
// through the retry budget. The limit is inclusive and at least one day, whatever the rule's
// constant says.
bool IsTooOld(std::string_view createdUtc, DateTime now) {
    const std::optional<DateTime> created = DateTime::Parse(createdUtc);
    return created && *created <= now.AddDays(-std::max(1, Rules::MaxAutomaticPendingAgeDays));
}

bool IsRepairLive(const ProjectionRepairEntry& repair) { return !repair.quarantined; }

void ReportRepair(const ProjectionRepairEntry& repair, std::string_view status, std::string_view error,
                  int64_t latencyMs) {
    AnalyticsTracker::Track("economy_projection_repair", {{"flow", repair.flow},
                                                          {"action", repair.action},
                                                          {"request_hash", HashRequest(repair.requestId)},
                                                          {"status", std::string(status)},
                                                          {"retry_count", repair.retryCount},
                                                          {"error", std::string(error)},
                                                          {"latency_ms", std::max<int64_t>(0, latencyMs)}});
}

// A failed read-back counts against the repair as a failed attempt counts against an entry.
std::string CountRepairFailure(ProjectionRepairEntry& repair, std::string_view errorCode, DateTime now) {
    // Raised before the tests below, so the budget and the delay both see this failure: the first
    // one is judged and delayed with a count of 1, not 0.
    ++repair.retryCount;
    repair.lastErrorCode = errorCode;
    if (Rules::RetryBudgetExhausted(repair.retryCount) || IsTooOld(repair.createdUtc, now)) {
        // The repair stays in the journal. IsRepairLive then leaves it out of the pending, due and
        // next-attempt answers, while QueueRepair still finds it and will not queue the same
        // request again.
        repair.quarantined = true;
        repair.quarantineReason = "projection_retry_budget_exhausted";
        repair.quarantinedUtc = Iso(now);
        return "quarantined";
    }
    repair.nextAttemptClientUtc = Iso(now.AddSeconds(Rules::RetryDelaySeconds(repair.retryCount, repair.requestId)));
    return "pending";
}

}  // namespace

namespace detail {

std::string Iso(DateTime moment) { return moment.ToIso(); }

// With now at 12:00:00, a stored 12:00:45 comes back as it is, but one a year ahead, as after the
// device clock was set back, becomes now, so the work is not stuck. A past moment is returned
// unchanged, hence callers compare with <= now.
DateTime DueTime(std::string_view stored, DateTime now) {
    const std::optional<DateTime> moment = DateTime::Parse(stored);
    if (!moment || *moment > now.AddSeconds(kLongestWaitSeconds)) return now;
    return *moment;
}

bool IsDueForQuarantine(const Entry& entry, DateTime now) {
    return Rules::RetryBudgetExhausted(entry.retryCount) || IsTooOld(entry.createdUtc, now);
}

bool IsLive(const Entry& entry) { return !entry.quarantined && !entry.accountSwitchSafeSuspended; }

void QueueRepair(Journal& journal, const Entry& entry, std::string_view errorCode, DateTime now) {
    if (IsBlank(entry.requestId)) return;
    // Flow and request id together identify a repair. One already there keeps its retry count, age
    // and quarantine; queueing it again does not start it afresh.
    for (const auto& repair : journal.projectionRepairs) {
        if (repair->flow == entry.flow && repair->requestId == entry.requestId) return;
    }
    // The age starts now, not at the entry's own creation, so an old request still gets the full
    // time for its repair. It is due at once.
    journal.projectionRepairs.push_back(std::make_shared<ProjectionRepairEntry>(ProjectionRepairEntry{
        .flow = entry.flow,
        .action = entry.action,
        .itemId = entry.itemId,
        .requestId = entry.requestId,
        .createdUtc = Iso(now),
        .nextAttemptClientUtc = Iso(now),
        .lastErrorCode = std::string(errorCode),
    }));
    // Going over the limit is only logged: the 25th repair is kept too, since dropping it would
    // lose track of a committed request.
    if (journal.projectionRepairs.size() > MaxProjectionRepairEntries) {
        Log::Error("[EconomyProjectionOutbox] More than {} committed projections require repair.",
                   MaxProjectionRepairEntries);
    }
}

}  // namespace detail

bool HasProjectionRepairPending() {
    // Reads Bound() rather than EnsureBound(), so asking never binds an account; with no journal
    // in memory the answer is false.
    const State& state = Bound();
    return state.journal && std::ranges::any_of(state.journal->projectionRepairs,
                                                [](const auto& repair) { return IsRepairLive(*repair); });
}

bool HasRecoverablePending() { return HasBlockingPending() || HasProjectionRepairPending(); }

std::vector<RepairRef> ProjectionRepairSnapshot() {
    const Journal& journal = EnsureBound();
    // The list is a copy, so a pass can walk it while the journal changes. The repairs themselves
    // are shared, and the later look-ups match them by pointer.
    return {journal.projectionRepairs.begin(), journal.projectionRepairs.end()};
}

bool IsMutationDue(const EntryRef& entry, DateTime now) {
    return IsCurrentEntry(entry) && IsLive(*entry) && DueTime(entry->nextAttemptClientUtc, now) <= now;
}

bool IsProjectionRepairDue(const RepairRef& repair, DateTime now) {
    const auto& repairs = EnsureBound().projectionRepairs;
    // Compared by pointer, so an equal repair from a journal loaded anew does not match.
    return repair && std::ranges::find(repairs, repair) != repairs.end() && IsRepairLive(*repair) &&
           DueTime(repair->nextAttemptClientUtc, now) <= now;
}

bool HasForegroundMutationLease(DateTime now) {
    return std::ranges::any_of(EnsureBound().entries, [now](const auto& entry) {
        const std::optional<DateTime> created = DateTime::Parse(entry->createdUtc);
        // A creation time in the future gives no lease. Recorded at 12:00:00, an entry holds it
        // until just before 12:00:15.
        return IsLive(*entry) && entry->retryCount == 0 && created && now >= *created &&
               now < created->AddSeconds(ForegroundMutationGraceSeconds);
    });
}

DateTime NextAutomaticRecoveryUtc(DateTime now) {
    // Stays at Max when nothing is live. Overdue work can make the result earlier than now.
    DateTime next = DateTime::Max();
    const Journal& journal = EnsureBound();
    for (const auto& entry : journal.entries) {
        if (IsLive(*entry)) next = std::min(next, DueTime(entry->nextAttemptClientUtc, now));
    }
    for (const auto& repair : journal.projectionRepairs) {
        if (IsRepairLive(*repair)) next = std::min(next, DueTime(repair->nextAttemptClientUtc, now));
    }
    return next;
}

bool MarkRecoveryAttempt(const EntryRef& entry, std::string_view ownerToken, DateTime now) {
    auto& entries = EnsureBound().entries;
    const auto stored = std::ranges::find(entries, entry);
    // The retry count is left alone, as starting an attempt is not a failure. Should the answer
    // never come, the entry falls due again once the lease has run out.
    if (!IsCurrentOwner(ownerToken) || !entry || stored == entries.end() || !IsLive(**stored)) return false;
    (*stored)->lastAttemptClientUtc = Iso(now);
    (*stored)->nextAttemptClientUtc = Iso(now.AddSeconds(InFlightLeaseSeconds));
    Save();
    return true;
}

void QueueProjectionRepair(std::string_view flow, std::string_view action, std::string_view itemId,
                           std::string_view requestId, std::string_view errorCode) {
    Journal& journal = EnsureBound();
    if (Bound().ownerToken.empty() || IsBlank(requestId)) return;
    // Only carries the fields to QueueRepair; it never joins the journal's entries.
    const Entry entry{.flow = std::string(flow),
                      .action = std::string(action),
                      .itemId = std::string(itemId),
                      .requestId = std::string(requestId)};
    QueueRepair(journal, entry, errorCode, Clock::UtcNow());
    Save();
}

void CompleteProjectionRepair(std::string_view flow, std::string_view requestId, std::string_view source,
                              int64_t latencyMs) {
    auto& repairs = EnsureBound().projectionRepairs;
    const auto newest = std::find_if(repairs.rbegin(), repairs.rend(), [&](const auto& repair) {
        return repair->flow == flow && repair->requestId == requestId;
    });
    if (newest == repairs.rend()) return;
    // Holds the repair past the erase, for the report.
    const std::shared_ptr<ProjectionRepairEntry> repair = *newest;
    // A reverse iterator's base() points one element further on, so the step comes first: for a
    // match at index 1, newest.base() is index 2 and this is index 1.
    repairs.erase(std::next(newest).base());
    ReportRepair(*repair, OrElse(source, "applied"), {}, latencyMs);
    Save();
}

void ResolveProjectionRepairPass(std::string_view ownerToken, const std::vector<RepairRef>& attempted,
                                 bool readbackApplied, std::string_view errorCode, int64_t latencyMs) {
    // The account may have changed during the read-back; its result must not settle or count
    // against another owner's repairs.
    if (!IsCurrentOwner(ownerToken)) return;
    auto& repairs = EnsureBound().projectionRepairs;
    const DateTime now = Clock::UtcNow();
    bool handled = false;
    for (const RepairRef& attempt : attempted) {
        const auto stored = std::ranges::find(repairs, attempt);
        // A repair completed while the read-back was under way is gone from the journal and is
        // skipped.
        if (!attempt || stored == repairs.end()) continue;
        const std::shared_ptr<ProjectionRepairEntry> repair = *stored;
        handled = true;
        if (readbackApplied) {
            repairs.erase(stored);
            ReportRepair(*repair, "applied", {}, latencyMs);
        } else {
            // The failure is counted before ReportRepair runs, so the report carries the raised
            // retry count.
            ReportRepair(*repair, CountRepairFailure(*repair, errorCode, now), errorCode, latencyMs);
        }
    }
    // One save covers the whole pass, and none is made when no repair matched.
    if (handled) Save();
}

}  // namespace qv::DurablePendingEconomy
