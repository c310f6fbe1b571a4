/*
 * Keeps a journal of economy requests for each account in the preferences, so that an unanswered
 * request survives a restart. Put records a request, and Resolve classifies its answer and then
 * erases the entry, schedules a retry or quarantines it. All functions share one State with the
 * bound owner and journal; EnsureBound loads it on first use, and changes are written back with
 * Save. Committed requests whose result is not yet in the profile move to a list of projection
 * repairs. Quarantined entries stay until a trusted profile settles them, and after that serve as
 * records.
 */
#include "economy/durable_pending_economy.h"

#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/strings.h"
#include "economy/durable_pending_economy_state.h"
#include "economy/rules/economy_request_rules.h"
#include "platform/prefs.h"
#include "platform/stored_record.h"

namespace qv::DurablePendingEconomy {
namespace {

using namespace detail;
namespace Rules = EconomyRequestRules;

constexpr const char* kLogTag = "[EconomyOutbox] ";

// The owner token is part of the key, so each account has a journal of its own and a switch does
// not overwrite another's.
std::string Key(std::string_view ownerToken) { return std::string(PrefsPrefix) + std::string(ownerToken); }

// Every trusted profile settles the quarantines made before it: what the server holds is then what the player sees.
void SettleQuarantinesByReadback() {
    // Reads the state without binding: a profile that arrives while no journal is loaded settles
    // nothing.
    State& state = Bound();
    if (!state.journal) return;
    const std::string now = Iso(Clock::UtcNow());
    bool changed = false;
    for (const auto& entry : state.journal->entries) {
        if (!entry->quarantined || !entry->settledByReadbackUtc.empty()) continue;
        entry->settledByReadbackUtc = now;
        changed = true;
    }
    if (changed) Save();
}

void ListenForTrustedProfiles() {
    // The static initialiser runs once per process, so calling this at each binding does not
    // subscribe twice.
    static const bool listening = [] {
        GameServices::AuthoritativeProfileApplied().Subscribe(kForever, &SettleQuarantinesByReadback);
        return true;
    }();
    (void)listening;
}

Journal LoadJournal(const std::string& ownerToken) {
    const std::string key = Key(ownerToken);
    // No owner or no stored text gives an empty journal, the normal state of a new account.
    if (ownerToken.empty() || IsBlank(Prefs::GetString(key))) return {};
    std::string error;
    // An unreadable journal is kept aside for a look later, never overwritten by the next save.
    std::optional<Journal> stored = LoadStoredRecord<Journal>(key, &error);
    if (!stored) {
        Log::Warning("{}Ignoring unreadable journal: {}", kLogTag, error);
        return {};
    }
    // Null elements are dropped here because the loops over the journal dereference entries
    // without a test.
    std::erase(stored->entries, nullptr);
    std::erase(stored->projectionRepairs, nullptr);
    return *std::move(stored);
}

// Entries that cannot be told apart, or that grew too old to send, are quarantined rather than dropped.
void Normalise(Journal& journal, DateTime now) {
    // Raising the version changes the journal's text, which is how BindAccount notices that an
    // older one must be written back.
    journal.version = JournalVersion;
    std::vector<std::string> seen;
    for (const auto& entry : journal.entries) {
        // A settled quarantine is a record only: the same request sent again after it is no duplicate.
        if (!entry->settledByReadbackUtc.empty()) continue;
        // The line break keeps the two parts apart; without it flow "ab" with id "c" would equal
        // flow "a" with id "bc".
        std::string identity = entry->flow + "\n" + entry->requestId;
        if (IsBlank(entry->requestId)) {
            QuarantineInPlace(*entry, "missing_request_identity", now);
        } else if (std::ranges::find(seen, identity) != seen.end()) {
            // The first entry of an identity keeps its state and later ones are quarantined. Since
            // quarantined entries are added to the list too, they also make later twins
            // duplicates.
            QuarantineInPlace(*entry, "duplicate_local_request_identity", now);
        } else if (!entry->quarantined && IsDueForQuarantine(*entry, now)) {
            QuarantineInPlace(*entry, "stale_local_request_requires_review", now);
        }
        seen.push_back(std::move(identity));
    }
}

// The request in flight before the record of a settled quarantine that it was sent again after.
std::shared_ptr<Entry> FindByIdentity(std::string_view flow, std::string_view requestId) {
    std::shared_ptr<Entry> settled;
    for (const auto& entry : EnsureBound().entries) {
        if (entry->flow != flow || entry->requestId != requestId) continue;
        if (entry->settledByReadbackUtc.empty()) return entry;
        if (!settled) settled = entry;
    }
    return settled;
}

// Searches from the newest record back. The pointer leads into the vector and is good until the
// records next change.
const ResolutionRecord* FindResolution(const Journal& journal, std::string_view flow, std::string_view requestId) {
    for (auto record = journal.resolutions.rbegin(); record != journal.resolutions.rend(); ++record) {
        if (record->flow == flow && record->requestId == requestId) return &*record;
    }
    return nullptr;
}

// Keeps one record per identity: a later status overwrites the earlier one in place. New records
// go to the end, so the oldest are dropped first when the list is over its limit.
void RecordResolution(Journal& journal, const Entry& entry, std::string_view status, DateTime now) {
    for (auto record = journal.resolutions.rbegin(); record != journal.resolutions.rend(); ++record) {
        if (record->flow != entry.flow || record->requestId != entry.requestId) continue;
        record->status = status;
        record->resolvedUtc = Iso(now);
        return;
    }
    journal.resolutions.push_back({entry.flow, entry.requestId, std::string(status), Iso(now)});
    while (journal.resolutions.size() > MaxResolutionRecords) journal.resolutions.erase(journal.resolutions.begin());
}

void ReportUnknownAnswer(const Journal& journal, std::string_view flow, std::string_view requestId, bool committed,
                         std::string_view errorCode) {
    const std::string flowText(flow);
    // A known resolution means that the answer came twice, for instance from the first send and
    // from a replay. Otherwise nothing is known of the request. Both cases are just reported, and
    // the journal stays as it is.
    if (const ResolutionRecord* record = FindResolution(journal, flow, requestId)) {
        AnalyticsTracker::Track("economy_resolution_duplicate_ignored",
                                {{"flow", flowText},
                                 {"request_hash", HashRequest(requestId)},
                                 {"canonical_status", record->status},
                                 {"attempted_status", committed ? "committed" : "pending"}});
        return;
    }
    AnalyticsTracker::Track("economy_resolution_orphaned", {{"flow", flowText},
                                                            {"request_hash", HashRequest(requestId)},
                                                            {"committed", committed},
                                                            {"error", std::string(errorCode)}});
}

// What an answer does to its entry; empty when the entry stays.
std::string Classify(Journal& journal, Entry& entry, const Outcome& outcome, DateTime now) {
    // Case and outer blanks are ignored, so " Reward_Syncing " is recognised as well. The returned
    // status steers Resolve: "pending" and "dependency_deferred" keep the entry, while the others
    // erase it.
    const std::string code = ToLower(Trim(outcome.errorCode));
    const bool syncing = code == "reward_syncing";
    const bool committed = outcome.committed || outcome.alreadyProcessed;
    // Comes before the commit test, so this code keeps the entry even if the outcome says
    // committed. The next attempt is set to now and the retry count is left alone, since waiting
    // for a reward is not a failure.
    if (syncing) {
        entry.lastErrorCode = outcome.errorCode;
        entry.nextAttemptClientUtc = Iso(now);
        return "dependency_deferred";
    }
    if (committed && (outcome.profileSyncPending || outcome.retainAfterCommit)) {
        // The repair is queued before Resolve erases the entry, because it is made from the
        // entry's data.
        QueueRepair(journal, entry, outcome.errorCode, now);
        return "committed_client_apply_pending";
    }
    if (committed) return outcome.alreadyProcessed ? "already_processed" : "committed";
    if (Rules::IsDefinitiveNoChange(outcome.errorCode, outcome.errorMessage)) return "terminal_rejected";
    return "pending";
}

void CountFailure(Entry& entry, std::string_view errorCode, DateTime now) {
    // The count is raised and the error stored first: the quarantine test and its report then see
    // this failure too. An entry with two failures becomes one with three, and its delay is worked
    // out for three.
    ++entry.retryCount;
    entry.lastErrorCode = errorCode;
    if (IsDueForQuarantine(entry, now)) {
        QuarantineInPlace(entry, "automatic_retry_budget_exhausted", now);
    } else {
        entry.nextAttemptClientUtc = Iso(now.AddSeconds(Rules::RetryDelaySeconds(entry.retryCount, entry.requestId)));
    }
}

}  // namespace

namespace detail {

State& Bound() {
    static State state;
    return state;
}

Journal& EnsureBound() {
    State& state = Bound();
    // Binds just when no journal is loaded. It does not notice a change of player, so a switch has
    // to go through BindAccount or ResetForAccountChange. Without a backend the owner is empty and
    // the journal lives in memory alone.
    if (!state.journal) {
        GameServices* services = GameServices::Instance();
        const auto& backend = services ? services->Backend() : nullptr;
        BindAccount(backend ? backend->PlayerId() : std::string());
    }
    if (!state.journal) state.journal.emplace();
    return *state.journal;
}

void Save() {
    const State& state = Bound();
    // A journal without an owner is not stored, as it would land under a key that belongs to no
    // account.
    if (state.ownerToken.empty() || !state.journal) return;
    SaveStoredRecord(Key(state.ownerToken), *state.journal);
}

void QuarantineInPlace(Entry& entry, std::string_view reason, DateTime now) {
    // The first reason and time are kept, and the event is sent once. The caller has to save.
    if (entry.quarantined) return;
    entry.quarantined = true;
    entry.quarantineReason = IsBlank(reason) ? "manual_review_required" : std::string(reason);
    entry.quarantinedUtc = Iso(now);
    AnalyticsTracker::Track("economy_local_request_quarantined", {{"flow", entry.flow},
                                                                  {"action", entry.action},
                                                                  {"request_hash", HashRequest(entry.requestId)},
                                                                  {"retry_count", entry.retryCount},
                                                                  {"reason", entry.quarantineReason},
                                                                  {"last_error", entry.lastErrorCode}});
}

std::string HashRequest(std::string_view requestId) {
    // The prefix keeps request hashes apart from owner hashes, which are made by the same
    // function.
    return AnalyticsTracker::HashSensitiveTelemetryId("economy-request:" + std::string(requestId));
}

}  // namespace detail

std::string OwnerTokenFor(std::string_view playerId) {
    const std::string trimmed = Trim(playerId);
    // Outer blanks do not count, so " p1 " and "p1" share a journal. A blank id yields the empty
    // token, which stands for no owner.
    return trimmed.empty() ? std::string() : AnalyticsTracker::HashSensitiveTelemetryId("economy-owner:" + trimmed);
}

void BindAccount(std::string_view playerId) {
    ListenForTrustedProfiles();
    State& state = Bound();
    std::string token = OwnerTokenFor(playerId);
    // Binding the same account again keeps the loaded journal, so entry pointers held by a running
    // recovery stay current.
    if (token == state.ownerToken && state.journal) return;
    state.ownerToken = std::move(token);
    state.journal = LoadJournal(state.ownerToken);
    Normalise(*state.journal, Clock::UtcNow());
    // A journal of an older form, or one whose entries were just quarantined, is written back at once.
    const std::string key = Key(state.ownerToken);
    // The key is tested first so that an account without a stored journal does not get an empty
    // one written.
    if (Prefs::HasKey(key) && Prefs::GetString(key) != ToJsonText(*state.journal)) Save();
}

// Drops the loaded journal without saving. With the token empty, IsCurrentOwner turns false for
// everyone, which stops a recovery at its next check. The next use binds again from the
// preferences.
void ResetForAccountChange() {
    State& state = Bound();
    state.ownerToken.clear();
    state.journal.reset();
}

std::string OwnerToken() { return Bound().ownerToken; }

bool IsCurrentOwner(std::string_view ownerToken) { return !ownerToken.empty() && ownerToken == Bound().ownerToken; }

// Counts quarantined entries until a readback settles them, whereas HasBlockingPending asks for
// live ones. Neither loads a journal, so both are false before the first binding.
bool HasPending() {
    const State& state = Bound();
    return state.journal && std::ranges::any_of(state.journal->entries,
                                                [](const auto& entry) { return entry->settledByReadbackUtc.empty(); });
}

bool HasBlockingPending() {
    const State& state = Bound();
    return state.journal &&
           std::ranges::any_of(state.journal->entries, [](const auto& entry) { return IsLive(*entry); });
}

// Returns the id of an unsettled request for the same item, quarantined or not, and an empty
// string if there is none.
std::string GetPendingRequestId(std::string_view flow, std::string_view action, std::string_view itemId) {
    for (const auto& entry : EnsureBound().entries) {
        if (entry->flow == flow && entry->action == action && entry->itemId == itemId &&
            entry->settledByReadbackUtc.empty())
            return entry->requestId;
    }
    return {};
}

std::optional<Entry> GetPending(std::string_view flow, std::string_view action) {
    for (const auto& entry : EnsureBound().entries) {
        // The item is not compared, so among several items the first recorded one is returned. The
        // result is a copy; changing it does not change the journal.
        if (entry->flow == flow && entry->action == action && entry->settledByReadbackUtc.empty()) return *entry;
    }
    return std::nullopt;
}

std::vector<EntryRef> Snapshot() {
    const Journal& journal = EnsureBound();
    // Copies the pointers, not the entries: the list is unaffected by later erasures, but changes
    // to an entry show through it.
    return {journal.entries.begin(), journal.entries.end()};
}

bool IsCurrentEntry(const EntryRef& entry) {
    // Compares pointers, not contents. After a new binding an old pointer is no longer current,
    // even if the reloaded journal holds an equal entry.
    return entry && std::ranges::find(EnsureBound().entries, entry) != EnsureBound().entries.end();
}

void Put(std::string_view flow, std::string_view action, std::string_view itemId, std::string_view requestId,
         std::string_view payload) {
    Journal& journal = EnsureBound();
    // Without an owner, flow or request id nothing is recorded, and the caller is not told.
    if (Bound().ownerToken.empty() || IsBlank(flow) || IsBlank(requestId)) return;
    for (const auto& entry : journal.entries) {
        if (entry->flow != flow || entry->action != action || entry->itemId != itemId) continue;
        if (!entry->settledByReadbackUtc.empty()) continue;
        // Recording the same request twice changes nothing. Another id or payload for the same
        // flow, action and item is refused while the first is unsettled, because replacing it
        // would lose the id under which the first may have been committed.
        if (entry->requestId == requestId && entry->payload == payload) return;
        Log::Warning("{}Refused to mutate a pending request for {}/{}.", kLogTag, flow, action);
        return;
    }
    const DateTime now = Clock::UtcNow();
    journal.entries.push_back(std::make_shared<Entry>(Entry{
        .flow = std::string(flow),
        .action = std::string(action),
        .itemId = std::string(itemId),
        .requestId = std::string(requestId),
        .payload = std::string(payload),
        .createdUtc = Iso(now),
        .nextAttemptClientUtc = Iso(now.AddSeconds(ForegroundMutationGraceSeconds)),
    }));
    // The limit is a warning level: the new entry is kept and saved all the same.
    if (journal.entries.size() > MaxEntries)
        Log::Error("{}More than {} unresolved economy requests require recovery.", kLogTag, MaxEntries);
    Save();
    AnalyticsTracker::TrackEconomyActionStarted(flow, action, itemId, requestId);
}

void Resolve(std::string_view flow, std::string_view requestId, const Outcome& outcome) {
    Journal& journal = EnsureBound();
    // Holds its own reference, so the entry can still be read after it has left the journal.
    const std::shared_ptr<Entry> entry = FindByIdentity(flow, requestId);
    const bool committed = outcome.committed || outcome.alreadyProcessed;
    if (!entry) {
        ReportUnknownAnswer(journal, flow, requestId, committed, outcome.errorCode);
        return;
    }
    const DateTime now = Clock::UtcNow();
    // Read before CountFailure raises it, so the report gives the number of retries that led to
    // this answer.
    const int retriesBefore = entry->retryCount;
    const std::string status = Classify(journal, *entry, outcome, now);
    AnalyticsTracker::TrackEconomyActionResolved(flow, entry->action, entry->itemId, requestId, status, committed,
                                                 outcome.profileSyncPending, outcome.errorCode, outcome.latencyMs,
                                                 retriesBefore);
    // Set anew by each answer: a talent request refused with feature_unavailable is suspended, and
    // any other answer lifts the suspension.
    entry->accountSwitchSafeSuspended =
        entry->flow == "faction_talent" && ToLower(Trim(outcome.errorCode)) == "feature_unavailable";
    if (status == "pending") {
        CountFailure(*entry, outcome.errorCode, now);
    } else if (status != "dependency_deferred") {
        RecordResolution(journal, *entry, status, now);
        std::erase(journal.entries, entry);
    }
    // One write stores the outcome whole: the entry's removal or new retry time, its resolution
    // record and any queued repair.
    Save();
}

void MarkActive(std::string_view flow, std::string_view requestId) {
    const std::shared_ptr<Entry> entry = FindByIdentity(flow, requestId);
    // Acts on suspended entries alone, so an ordinary quarantine cannot be lifted this way. The
    // retry count is kept, and the grace period gives the foreground request time to finish.
    if (!entry || !entry->accountSwitchSafeSuspended) return;
    entry->accountSwitchSafeSuspended = false;
    entry->quarantined = false;
    entry->quarantineReason.clear();
    entry->quarantinedUtc.clear();
    entry->settledByReadbackUtc.clear();
    entry->nextAttemptClientUtc = Iso(Clock::UtcNow().AddSeconds(ForegroundMutationGraceSeconds));
    Save();
}

void Quarantine(const Entry& entry, std::string_view reason, std::string_view errorCode) {
    Entry* target = nullptr;
    for (const auto& stored : EnsureBound().entries) {
        // The very object is looked for first, because duplicates share flow and id and the wrong
        // one could be hit. A caller that holds a copy, such as the one from GetPending, is served
        // by the identity search. The plain pointer stays good because the journal owns the entry.
        if (stored.get() == &entry) target = stored.get();
    }
    if (!target) target = FindByIdentity(entry.flow, entry.requestId).get();
    if (!target || target->quarantined) return;
    // Stored before the quarantine, whose report includes the last error.
    if (!errorCode.empty()) target->lastErrorCode = errorCode;
    QuarantineInPlace(*target, reason, Clock::UtcNow());
    Save();
}

bool IsDefinitiveNoChange(std::string_view errorCode, std::string_view errorMessage) {
    // Passes on the rule that Classify uses, so that a caller judges a failure just as the journal
    // does.
    return Rules::IsDefinitiveNoChange(errorCode, errorMessage);
}

bool IsAmbiguous(std::string_view errorCode, std::string_view errorMessage) {
    return Rules::IsAmbiguous(errorCode, errorMessage);
}

}  // namespace qv::DurablePendingEconomy
