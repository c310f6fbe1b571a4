/*
 * Keeps a stored journal of boot attempts, with one open attempt and a short queue of finished
 * outcomes, and sends the outcomes one by one. Opening, editing and closing an attempt each load
 * the journal, change it and save it whole, so nothing is held in memory between calls but the
 * in-flight flag. DrainBootPlayableOutcomes sends the oldest outcome of the signed-in player, and
 * its delivery removes that outcome and starts the next. Saving without consent deletes the
 * journal.
 */
#include "analytics/boot_journal.h"

#include <algorithm>

#include "analytics/analytics_consent.h"
#include "analytics/boot_telemetry.h"
#include "analytics/telemetry_support.h"
#include "app/boot/boot_step_guard.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "platform/service_client.h"

namespace qv {
namespace {

using AnalyticsTracker::BootPlayableJournalPref;
constexpr int MaxPendingBootPlayableOutcomes = 12;
// This is 2,592,000,000 ms, too large for a 32-bit int.
constexpr int64_t MaxBootPlayableElapsedMs = 30 * kTicksPerDay / kTicksPerMillisecond;
constexpr int kMaxAttemptIdLength = 40;

struct BootPlayableOutcome {
    int schemaVersion = 2;
    std::string attemptId;
    std::string bootFlowId;
    std::string outcome = "unknown";
    std::string lastStep = "unknown";
    std::string nextStep = "unknown";
    std::string destination;
    std::string ownerKey;
    int64_t occurredUtcTicks = 0;
    int64_t elapsedMs = 0;
    int pauseCount = 0;
    bool success = false;
    bool recovered = false;  // found unfinished by the next boot
    bool recoveredFromPause = false;
    bool timedOut = false;
    std::string timeoutStep;
    int timeoutBudgetMs = 0;
    std::string timeoutRecovery;
    int timeoutCount = 0;

    QV_RECORD(schemaVersion, attemptId, bootFlowId, outcome, lastStep, nextStep, destination, ownerKey,
              occurredUtcTicks, elapsedMs, pauseCount, success, recovered, recoveredFromPause, timedOut, timeoutStep,
              timeoutBudgetMs, timeoutRecovery, timeoutCount)
};

struct BootPlayableJournal {
    std::optional<BootPlayableAttempt> active;
    std::vector<BootPlayableOutcome> pending;  // oldest first

    QV_RECORD(active, pending)
};

// Not stored: if the process ends before delivery is confirmed, the outcome is still pending and a
// later run sends it again with the same attempt id.
bool outcomeInFlight = false;

std::string CurrentBootPlayerId() {
    if (!telemetry::IsClientSignedIn()) return "";
    return OrElse(telemetry::DeliveryPlayerId(), ServiceClient::Get().SignedInPlayerId());
}

// The journal stores this hash and not the player id, and DrainBootPlayableOutcomes compares the
// hashes.
std::string CurrentBootOwnerKey() { return AnalyticsTracker::HashScopedId("boot-owner:", CurrentBootPlayerId()); }

// An unreadable journal is deleted and an empty one returned, so a caller need not tell it from a
// missing one.
BootPlayableJournal Load() {
    std::string error;
    const auto journal = LoadStoredRecord<BootPlayableJournal>(BootPlayableJournalPref, &error);
    if (!error.empty()) {
        Log::Warning("[Analytics] Invalid boot journal: {}", error);
        AnalyticsTracker::ClearBootPlayableJournal();
    }
    return journal.value_or(BootPlayableJournal{});
}

void Save(const BootPlayableJournal& journal) {
    if (!AnalyticsConsent::IsOptedIn()) return AnalyticsTracker::ClearBootPlayableJournal();
    // A journal with nothing in it is deleted and not written as an empty record.
    const bool saved = journal.active || !journal.pending.empty() ? SaveStoredRecord(BootPlayableJournalPref, journal)
                                                                  : telemetry::DeleteRecord(BootPlayableJournalPref);
    if (!saved) Log::Warning("[Analytics] Boot journal write unavailable: SaveFailed");
}

// The latest flow wins, and the first owner.
void CaptureBootPlayableAuthority(BootPlayableAttempt& attempt) {
    // The old flow id is the fallback, so it survives when there is no current one.
    attempt.bootFlowId = SafeTelemetryAtom(BootStepGuard::CurrentBootFlowId(), attempt.bootFlowId);
    // An attempt opened before its owner was known gets the key at a later edit or at its close.
    // Once set, a change of account does not move it.
    if (attempt.ownerKey.empty()) attempt.ownerKey = CurrentBootOwnerKey();
}

// Leaves the success, recovered and destination fields at their defaults; the callers set them on
// the reference that Conclude returns.
BootPlayableOutcome BuildBootPlayableOutcome(const BootPlayableAttempt& attempt, std::string_view outcome) {
    const int64_t now = Clock::UtcNow().Ticks();
    const int64_t started = attempt.startedUtcTicks;
    // A missing start time, or a clock set back since the start, gives zero. For an attempt that
    // the next boot concludes, the time between the two boots counts as well, up to the cap.
    const int64_t elapsedMs = started > 0 && now > started ? (now - started) / kTicksPerMillisecond : 0;
    return {.attemptId = SafeTelemetryAtom(attempt.attemptId, Guid::New(), kMaxAttemptIdLength),
            .bootFlowId = SafeTelemetryAtom(attempt.bootFlowId),
            .outcome = SafeTelemetryAtom(outcome, "unknown"),
            .lastStep = SafeTelemetryAtom(attempt.lastStep, "unknown"),
            .nextStep = SafeTelemetryAtom(attempt.nextStep, "unknown"),
            .ownerKey = attempt.ownerKey,
            .occurredUtcTicks = now,
            .elapsedMs = std::min(elapsedMs, MaxBootPlayableElapsedMs),
            .pauseCount = std::max(0, attempt.pauseCount),
            .recoveredFromPause = attempt.recoveredFromPause,
            .timedOut = attempt.timedOut,
            .timeoutStep = SafeTelemetryAtom(attempt.timeoutStep),
            .timeoutBudgetMs = std::max(0, attempt.timeoutBudgetMs),
            .timeoutRecovery = SafeTelemetryAtom(attempt.timeoutRecovery),
            .timeoutCount = std::max(0, attempt.timeoutCount)};
}

// Turns the open attempt into the newest pending outcome.
BootPlayableOutcome& Conclude(BootPlayableJournal& journal, std::string_view outcome) {
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): only while an attempt is open
    journal.pending.push_back(BuildBootPlayableOutcome(*journal.active, outcome));
    journal.active.reset();
    while (Count(journal.pending) > MaxPendingBootPlayableOutcomes) journal.pending.erase(journal.pending.begin());
    // The new outcome is at the back and trimming takes from the front, so a thirteenth drops the
    // oldest. The reference holds only until the pending list changes again.
    return journal.pending.back();
}

EventBody BodyOf(const BootPlayableOutcome& outcome) {
    // The ticks come from the store, so they are checked before the conversion to a date.
    const bool hasTime = outcome.occurredUtcTicks > 0 && DateTime::IsValidTicks(outcome.occurredUtcTicks);
    return {{"boot_destination_schema", "qv-boot-destination-render-v1"},
            {"attempt_id", outcome.attemptId},
            {"boot_flow_id", outcome.bootFlowId},
            {"terminal", true},
            {"outcome", outcome.outcome},
            {"success", outcome.success},
            {"last_step", outcome.lastStep},
            {"next_step", outcome.nextStep},
            {"destination", outcome.destination},
            {"occurred_client_utc", hasTime ? DateTime::FromTicks(outcome.occurredUtcTicks).ToIso() : ""},
            {"elapsed_ms", std::max<int64_t>(0, outcome.elapsedMs)},
            {"pause_count", std::max(0, outcome.pauseCount)},
            {"paused_during_boot", outcome.pauseCount > 0},
            {"recovered", outcome.recovered},
            {"recovered_from_pause", outcome.recoveredFromPause},
            {"timed_out", outcome.timedOut},
            {"timeout_step", outcome.timeoutStep},
            {"timeout_budget_ms", std::max(0, outcome.timeoutBudgetMs)},
            {"timeout_recovery", outcome.timeoutRecovery},
            {"timeout_count", std::max(0, outcome.timeoutCount)}};
}

void OnOutcomeDelivered(const std::string& attemptId) {
    // Loaded afresh, as attempts may have been edited or closed while the event was under way.
    BootPlayableJournal journal = Load();
    std::erase_if(journal.pending, [&](const auto& outcome) { return outcome.attemptId == attemptId; });
    // The flag must be down and the journal saved before the next drain, which returns at once
    // while the flag is up and reads the pending list from the store.
    outcomeInFlight = false;
    Save(journal);
    AnalyticsTracker::DrainBootPlayableOutcomes();
}

}  // namespace

// Lowercases the text, cuts it and puts an underscore for each character outside the kept set:
// "Main Menu/2" becomes "main_menu_2". The limit is held between 1 and 128 and counts UTF-16
// units, so a character made of two units gives two underscores. The fallback is returned as it
// is, neither cut nor filtered.
std::string SafeTelemetryAtom(std::string_view value, std::string_view fallback, int maxLength) {
    constexpr std::u16string_view kKept = u"abcdefghijklmnopqrstuvwxyz0123456789-._:";
    const size_t cap = static_cast<size_t>(std::clamp(maxLength, 1, 128));
    std::string atom;
    for (const char16_t unit : ToUtf16(ToLower(value)).substr(0, cap)) {
        atom += Contains(kKept, unit) ? static_cast<char>(unit) : '_';
    }
    return OrElse(atom, fallback);
}

void BootJournal::OpenAttempt() {
    BootPlayableJournal journal = Load();
    // An attempt still open here was never closed by the boot that began it. It becomes an outcome
    // before the new attempt takes its place.
    if (journal.active) Conclude(journal, "interrupted_before_playable").recovered = true;
    journal.active = BootPlayableAttempt{.attemptId = Guid::New(),
                                         .startedUtcTicks = Clock::UtcNow().Ticks(),
                                         .lastStep = "boot_controller_started",
                                         .nextStep = "services_initialize",
                                         .ownerKey = CurrentBootOwnerKey()};
    Save(journal);
}

// False means no consent or no open attempt. True means the edit was made, not that it was stored,
// as Save only logs a failed write.
bool BootJournal::EditAttempt(const std::function<void(BootPlayableAttempt&)>& edit) {
    if (!AnalyticsConsent::IsOptedIn()) return false;
    BootPlayableJournal journal = Load();
    if (!journal.active) return false;
    edit(*journal.active);
    CaptureBootPlayableAuthority(*journal.active);
    Save(journal);
    return true;
}

// Closing twice adds no second outcome, since the first call leaves no open attempt.
void BootJournal::CloseAttempt(std::string_view outcome, bool success, std::string_view destination) {
    BootPlayableJournal journal = Load();
    if (journal.active) {
        CaptureBootPlayableAuthority(*journal.active);
        BootPlayableOutcome& concluded = Conclude(journal, outcome);
        concluded.success = success;
        concluded.destination = SafeTelemetryAtom(destination);
    }
    Save(journal);
}

void AnalyticsTracker::DrainBootPlayableOutcomes() {
    const std::string playerId = CurrentBootPlayerId();
    if (outcomeInFlight || !AnalyticsConsent::IsOptedIn() || playerId.empty()) return;
    BootPlayableJournal journal = Load();
    // Outcomes that never got an owner are dropped, as they cannot be tied to an account.
    if (std::erase_if(journal.pending, [](const auto& outcome) { return outcome.ownerKey.empty(); }) > 0) Save(journal);
    // Outcomes of other accounts stay pending until their owner signs in or newer ones push them
    // out.
    const BootPlayableOutcome* oldest = FindBy(journal.pending, &BootPlayableOutcome::ownerKey, CurrentBootOwnerKey());
    if (!oldest) return;
    // Raised before the call, so that a callback run inside it can lower the flag for good.
    outcomeInFlight = true;
    // The attempt id is copied because the journal is local to this function. A failure only
    // lowers the flag, and the outcome waits for the next drain.
    TrackWithDeliveryCallbacks("boot_destination_render_outcome", BodyOf(*oldest),
                               {.onDelivered = [attemptId = oldest->attemptId] { OnOutcomeDelivered(attemptId); },
                                .onFailed = [] { outcomeInFlight = false; },
                                .requiredPlayerId = playerId});
}

void AnalyticsTracker::ClearBootPlayableJournal() {
    outcomeInFlight = false;
    if (!telemetry::DeleteRecord(BootPlayableJournalPref)) {
        Log::Warning("[Analytics] Boot journal cleanup unavailable: SaveFailed");
    }
}

}  // namespace qv
