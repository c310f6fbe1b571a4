/*
 * Measures a player's session and reports it in session_end checkpoints that survive a restart.
 * Begin starts the timers for the signed-in player and replays that player's stored checkpoints.
 * Pauses and End both close the foreground stretch and then call Report, which stores a checkpoint
 * before queuing it; confirmed delivery removes it from the store. One static Reporter holds the
 * session id, the owner and the running session, and a reset for an account change clears all but
 * its hook flag.
 */
#include "analytics/session_end_reporter.h"

#include <utility>

#include "analytics/analytics_consent.h"
#include "analytics/retention_telemetry.h"
#include "analytics/telemetry_support.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"

namespace qv {
namespace {

using SessionEndReporter::LegacyUnownedPendingPrefsKey;
using SessionEndReporter::PendingPrefsKey;
constexpr int MaxPendingCheckpoints = 16;
constexpr int MaxPendingCheckpointsAcrossAccounts = 64;
constexpr double MinBackgroundSessionDelta = 60;
constexpr double MinBackgroundForegroundDelta = 30;
constexpr std::string_view kBackground = "background";

// The two times are totals since Begin, not since the previous checkpoint. The index starts at 1
// for each running session.
struct AnalyticsSessionEndCheckpoint {
    std::string ownerPlayerId;
    std::string sessionId;
    int checkpointIndex = 0;
    std::string endReason;
    double sessionSeconds = 0;
    double foregroundSeconds = 0;
    std::string exitScene;
    std::string endedClientUtc;

    QV_RECORD(ownerPlayerId, sessionId, checkpointIndex, endReason, sessionSeconds, foregroundSeconds, exitScene,
              endedClientUtc)
};
using Checkpoint = AnalyticsSessionEndCheckpoint;

struct AnalyticsSessionEndCheckpointStore {
    std::vector<Checkpoint> checkpoints;  // oldest first

    QV_RECORD(checkpoints)
};

// A new session counts as being in the foreground. A last report with index 0 means that nothing
// has been reported yet.
struct RunningSession {
    Stopwatch total;
    double foregroundSeconds = 0;
    std::optional<Stopwatch> foregroundStretch{std::in_place};  // none in the background
    Checkpoint lastReported;
};

struct Reporter {
    std::string sessionId;
    std::string ownerPlayerId;
    std::optional<RunningSession> session;
    bool hooked = false;
};

Reporter& TheReporter() {
    static Reporter reporter;
    return reporter;
}

// An unreadable store is logged and treated as empty, so the next save replaces it.
std::vector<Checkpoint> LoadCheckpoints() {
    std::string error;
    const auto store = LoadStoredRecord<AnalyticsSessionEndCheckpointStore>(PendingPrefsKey, &error);
    if (!error.empty()) Log::Warning("[Analytics] Invalid persisted session checkpoint: {}", error);
    return store ? store->checkpoints : std::vector<Checkpoint>{};
}

void SaveCheckpoints(std::vector<Checkpoint> checkpoints) {
    if (checkpoints.empty()) {
        telemetry::DeleteRecord(PendingPrefsKey);
    } else {
        SaveStoredRecord(PendingPrefsKey, AnalyticsSessionEndCheckpointStore{std::move(checkpoints)});
    }
}

bool OfSameSession(const Checkpoint& a, const Checkpoint& b) {
    return a.ownerPlayerId == b.ownerPlayerId && a.sessionId == b.sessionId;
}

// Checkpoint 3 of a session replaces its stored 1 and 2, because its totals include theirs. New
// entries go to the end, which keeps the list oldest first as the trimming below expects.
void Persist(const Checkpoint& checkpoint) {
    std::vector<Checkpoint> stored = LoadCheckpoints();
    std::erase_if(stored, [&](const Checkpoint& older) {
        return OfSameSession(older, checkpoint) && older.checkpointIndex <= checkpoint.checkpointIndex;
    });
    stored.push_back(checkpoint);
    const auto isOwners = [&](const Checkpoint& other) { return other.ownerPlayerId == checkpoint.ownerPlayerId; };
    // An owner over the limit loses its own oldest entry first, so one busy account does not push
    // out the others. Four accounts with 16 each fill the overall limit of 64, and one more entry
    // then drops the oldest of any account.
    while (CountIf(stored, isOwners) > MaxPendingCheckpoints) {
        stored.erase(std::find_if(stored.begin(), stored.end(), isOwners));
    }
    while (Count(stored) > MaxPendingCheckpointsAcrossAccounts) stored.erase(stored.begin());
    SaveCheckpoints(std::move(stored));
}

// Loads the store again, since it may have changed while the event was on its way. The index must
// match exactly, so a late confirmation of checkpoint 1 does not remove checkpoint 2.
void Acknowledge(const Checkpoint& delivered) {
    std::vector<Checkpoint> stored = LoadCheckpoints();
    const size_t removed = std::erase_if(stored, [&](const Checkpoint& checkpoint) {
        return OfSameSession(checkpoint, delivered) && checkpoint.checkpointIndex == delivered.checkpointIndex;
    });
    if (removed > 0) SaveCheckpoints(std::move(stored));
}

// There is no failure callback: an undelivered checkpoint simply stays stored until a later Begin
// replays it. The recovered field tells such a replay from a first send.
void Queue(const Checkpoint& checkpoint, bool recovered) {
    if (checkpoint.sessionId.empty()) return;
    AnalyticsTracker::TrackWithDeliveryCallbacks(
        "session_end",
        {{"session_id", checkpoint.sessionId},
         {"checkpoint_index", checkpoint.checkpointIndex},
         {"end_reason", checkpoint.endReason},
         {"session_seconds", telemetry::RoundNonNegative(checkpoint.sessionSeconds, 1)},
         {"foreground_seconds", telemetry::RoundNonNegative(checkpoint.foregroundSeconds, 1)},
         {"exit_scene", checkpoint.exitScene},
         {"scene", checkpoint.exitScene},
         {"ended_client_utc", checkpoint.endedClientUtc},
         {"recovered", recovered}},
        {.onDelivered = [checkpoint] { Acknowledge(checkpoint); }, .requiredPlayerId = checkpoint.ownerPlayerId});
}

// Legacy records name no owner and cannot be assigned to an account, so they are dropped.
// Checkpoints of other accounts stay stored until their owner begins a session, but without
// consent those of all accounts are deleted.
void ReplayPendingCheckpoints(const std::string& ownerPlayerId) {
    if (Prefs::HasKey(LegacyUnownedPendingPrefsKey)) {
        telemetry::DeleteRecord(LegacyUnownedPendingPrefsKey);
        Log::Warning("[Analytics] Discarded unowned legacy session-end checkpoints during v3 migration.");
    }
    if (!AnalyticsConsent::IsOptedIn()) return SessionEndReporter::ForgetPendingCheckpoints();
    for (const Checkpoint& checkpoint : LoadCheckpoints()) {
        if (checkpoint.ownerPlayerId == ownerPlayerId) Queue(checkpoint, true);
    }
}

void Report(RunningSession& session, std::string_view endReason) {
    if (!AnalyticsConsent::IsOptedIn()) return;
    // A reference, so the comparisons must come before lastReported is overwritten below.
    const Checkpoint& last = session.lastReported;
    const Checkpoint checkpoint{.ownerPlayerId = TheReporter().ownerPlayerId,
                                .sessionId = SessionEndReporter::CurrentSessionId(),
                                .checkpointIndex = last.checkpointIndex + 1,
                                .endReason = std::string(endReason),
                                .sessionSeconds = session.total.ElapsedSeconds(),
                                .foregroundSeconds = session.foregroundSeconds,
                                .exitScene = Scenes::ActiveName(),
                                .endedClientUtc = Clock::UtcNow().ToIso()};
    // Both gains must be small. After a report at 300 total and 200 foreground seconds, a pause at
    // 340 and 225 is skipped, while one at 340 and 235 is reported because 35 is not below 30.
    const bool littleIsNew = checkpoint.sessionSeconds - last.sessionSeconds < MinBackgroundSessionDelta &&
                             checkpoint.foregroundSeconds - last.foregroundSeconds < MinBackgroundForegroundDelta;
    // The first background checkpoint and other end reasons always pass. A skipped one leaves
    // lastReported as it was, so small gains add up until they are worth sending.
    if (endReason == kBackground && last.checkpointIndex > 0 && littleIsNew) return;
    session.lastReported = checkpoint;
    // Stored before it is queued, so the delivery callback finds the entry, and an app killed in
    // between still has it for the next replay.
    Persist(checkpoint);
    Queue(checkpoint, false);
}

void LeaveForeground(RunningSession& session) {
    // Ending while in the background stops here, so no time is added twice and the calendar keeps
    // the moment when play really stopped.
    if (!session.foregroundStretch) return;
    session.foregroundSeconds += session.foregroundStretch->ElapsedSeconds();
    session.foregroundStretch.reset();
    RetentionTelemetry::RecordSessionEndForAccount(TheReporter().ownerPlayerId, Clock::UtcNow());
}

void OnPauseChanged(bool paused) {
    auto& session = TheReporter().session;
    // Ignores a pause when no stretch is running and a resume when one already is, so repeated
    // notifications change nothing.
    if (!session || paused == !session->foregroundStretch) return;
    if (paused) {
        // Must precede Report, which reads foregroundSeconds and would otherwise miss the stretch
        // just ended. The total stopwatch is not stopped, so it includes time in the background.
        LeaveForeground(*session);
        Report(*session, kBackground);
    } else {
        session->foregroundStretch.emplace();
        RetentionTelemetry::HandleForegroundResumeForAccount(TheReporter().ownerPlayerId);
    }
}

}  // namespace

// Created on first use, so events sent before sign-in can already carry an id.
std::string SessionEndReporter::CurrentSessionId() {
    std::string& id = TheReporter().sessionId;
    if (id.empty()) id = Guid::New();
    return id;
}

void SessionEndReporter::Begin() {
    Reporter& reporter = TheReporter();
    // Hooked even if no owner is found below. The callbacks do nothing without a session, and a
    // later Begin does not subscribe again.
    if (!std::exchange(reporter.hooked, true)) {
        Application::PauseChanged().Subscribe(kForever, &OnPauseChanged);
        Application::Quitting().Subscribe(kForever, [] { End("quit"); });
    }
    const std::string owner = telemetry::CurrentPlayerId();
    if (owner.empty()) {
        return Log::Warning("[Analytics] Session-end reporter did not start without an authenticated owner.");
    }
    // A repeated call must not restart the timers of a running session. After End the same owner
    // gets new timers but keeps the session id.
    if (reporter.session && owner == reporter.ownerPlayerId) return;
    // An id made before the run's first sign-in stays, so that the events on both sides of it share a session.
    if (!reporter.ownerPlayerId.empty() && reporter.ownerPlayerId != owner) reporter.sessionId.clear();
    reporter.ownerPlayerId = owner;
    reporter.session = RunningSession{};
    ReplayPendingCheckpoints(owner);
}

void SessionEndReporter::End(const std::string& reason) {
    // Taken out of the reporter first, so a quit that follows an explicit end finds no session and
    // reports nothing.
    auto session = std::exchange(TheReporter().session, std::nullopt);
    if (!session) return;
    LeaveForeground(*session);
    Report(*session, IsBlank(reason) ? "explicit" : reason);
}

void SessionEndReporter::ResetForAccountChange() {
    // The subscriptions outlive the reset, so their flag is kept, or Begin would add them again. A
    // running session is dropped without a checkpoint, so End has to come first if one is wanted.
    TheReporter() = {.hooked = TheReporter().hooked};
    RetentionTelemetry::ResetForAccountChange();
}

// Clears the stored checkpoints of all accounts, but leaves the running session and its timers
// alone.
void SessionEndReporter::ForgetPendingCheckpoints() {
    telemetry::DeleteRecord(PendingPrefsKey);
    telemetry::DeleteRecord(LegacyUnownedPendingPrefsKey);
}

}  // namespace qv
