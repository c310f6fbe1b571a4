/*
 * Finds out whether the game was opened by tapping a notification, and reports the opening as a
 * tap or as organic. First frame, return to the foreground, account binding and free room in the
 * journal all lead to Start, which allows one routine at a time. A query that cannot run or finish
 * yet is parked in _deferred; one whose report found the journal full is parked in
 * _whenJournalHasRoom. Taps go to PushOpenJournal, and the kind of opening goes to
 * ComebackRewardManager.
 */
#include "menu/notifications/push_open_watcher.h"

#include "analytics/analytics_consent.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "menu/energy_notification_manager.h"
#include "menu/notifications/push_kinds.h"
#include "menu/notifications/push_open_journal.h"
#include "platform/local_notifications.h"
#include "progression/comeback_reward_manager.h"

namespace qv {
namespace {

using EnergyNotificationManager::GetProfile;

// About five seconds at 60 frames per second.
constexpr int kMaxPendingFrames = 300;
constexpr double kMaxBindingWaitSeconds = 30;

// A notification with no schedule token can be told from another only by the day.
std::string DedupValue(int id, const PushData& data) {
    // With a token, a tap reads like "41001|energy_full|" and the ticks. Without one the day
    // leads, so a second tap of that kind on the same day counts as the same.
    if (data.scheduleToken.empty())
        return fmt::format("{}|{}|{}|legacy", Clock::UtcNow().CompactDayKey(), id, data.kind);
    return fmt::format("{}|{}|{}", id, data.kind, data.scheduleToken);
}

Task<std::optional<LocalNotification>> QueryPlatform() {
    co_return co_await Push::InitializePlatform().QueryLastResponded();
}

}  // namespace

void PushOpenWatcher::OnCreate() {
    Push::InitializePlatform().Received().Subscribe(this, &PushOpenWatcher::OnReceived);
    PushOpenJournal::Delivered().Subscribe(this, &PushOpenWatcher::OnJournalHasRoom);
    AnalyticsConsent::OnChanged().Subscribe(this, [this](bool optedIn) {
        // The waiting query exists to store a report, which is not allowed after an opt-out.
        if (!optedIn) _whenJournalHasRoom.reset();
    });
}

void PushOpenWatcher::OnFirstFrame() { Start({.coldLaunch = true}); }

void PushOpenWatcher::OnAccountBound(const std::string& playerId) {
    // Reports left from earlier sessions go first and do not depend on a deferred query.
    PushOpenJournal::RetryPendingPushOpen(playerId);
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
    if (_deferred && !_running) Start(*std::exchange(_deferred, std::nullopt));
}

void PushOpenWatcher::OnForeground() {
    // Disarms as it tests, so one arming gives one query. The query deferred earlier is dropped,
    // as the new one asks the platform again.
    if (!std::exchange(_openQueryArmed, false)) return;
    _deferred.reset();
    Start({});
}

void PushOpenWatcher::OnJournalHasRoom() {
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
    if (_whenJournalHasRoom) Start(*std::exchange(_whenJournalHasRoom, std::nullopt));
}

// Stops the routines before clearing the state, so that none of them can go on and defer a query
// again.
void PushOpenWatcher::Reset() {
    StopAllRoutines();
    _openQueryArmed = _running = false;
    _deferred.reset();
    _whenJournalHasRoom.reset();
}

void PushOpenWatcher::Start(Query query) {
    if (_running || !GetProfile()) return Defer(query);
    StartRoutine(ReportRespondedNotificationRoutine(query));
}

void PushOpenWatcher::Defer(Query query) {
    const Query earlier = _deferred.value_or(Query{});
    // Merges into one query: it is a cold launch if either was, and it classifies only if both do.
    // A cold, classifying query joined by a warm one that must not classify becomes cold without
    // classifying, so an opening already classified is not counted twice.
    _deferred = Query{earlier.coldLaunch || query.coldLaunch, earlier.classify && query.classify};
}

// What was deferred meanwhile gets one try at once, and after that waits for the next occasion.
Routine PushOpenWatcher::ReportRespondedNotificationRoutine(Query query) {
    _running = true;
    // Covers each way out of the routine; a flag left set would make Start defer all later
    // queries.
    const ScopeExit finish([this] { _running = false; });
    co_await ReportRespondedNotificationCore(query);
    if (!_deferred || !GetProfile()) co_return;
    // NOLINTNEXTLINE(bugprone-unchecked-optional-access): checked just before
    const Query retry = *std::exchange(_deferred, std::nullopt);
    co_await ReportRespondedNotificationCore(retry);
}

Routine PushOpenWatcher::ReportRespondedNotificationCore(Query query) {
    const Task<std::optional<LocalNotification>> responded = QueryPlatform();
    for (int frames = 0; responded.IsRunning(); ++frames) {
        // Gives up on this request; the deferred query will send a new one.
        if (frames == kMaxPendingFrames) co_return Defer(query);
        co_await NextFrame();
    }
    if (!responded.Succeeded()) {
        Log::Warning("[Notifications] Launch query unavailable: {}", responded.FaultMessage());
        // A platform that cannot answer is treated as if there had been no tap.
        co_return ReportOrganicOpen(query);
    }
    // Measured in seconds, not frames, because binding an account does not depend on the frame
    // rate.
    for (const Stopwatch waiting; !GetProfile();) {
        if (waiting.ElapsedSeconds() >= kMaxBindingWaitSeconds) co_return Defer(query);
        co_await NextFrame();
    }

    // Read after the waits, since the account may have been bound or changed during them.
    const std::string playerId = GetProfile()->playerId;
    PushOpenJournal::RetryPendingPushOpen(playerId);
    if (const std::optional<LocalNotification> tapped = responded.Result())
        co_return ReportTap(*tapped, playerId, query);
    // An opening without a tap is tracked for a cold launch only, not for a return to the
    // foreground.
    if (query.coldLaunch && query.classify) {
        Push::TrackPush("push_opened", "none", {{"opened_from_push", false}, {"warm_open", false}});
    }
    ReportOrganicOpen(query);
}

void PushOpenWatcher::ReportTap(const LocalNotification& notification, const std::string& playerId, Query query) {
    if (IsBlank(playerId)) return Log::Warning("[Notifications] Push open deferred: no account scope.");
    const PushData data = Push::ParseNotificationData(notification.data, notification.id);
    // Another account's tap must not be credited to this player, but the game was still opened, so
    // it counts as organic.
    if (Push::BelongsToAnother(data, playerId)) {
        Log::Warning("[Notifications] Ignored a push open owned by another account.");
        return ReportOrganicOpen(query);
    }
    const PendingPushOpenReport report{.dedupValue = DedupValue(notification.id, data),
                                       .kind = OrElse(Trim(data.kind), "unknown"),
                                       .notificationId = notification.id,
                                       .warmOpen = !query.coldLaunch,
                                       .scheduleTokenPresent = !data.scheduleToken.empty(),
                                       .notificationOwnerFenced = !data.ownerToken.empty(),
                                       .occurredUtcTicks = Clock::UtcNow().Ticks()};
    // The platform can name the same notification again at a later query; a tap already delivered
    // makes this opening organic.
    if (PushOpenJournal::WasReported(playerId, report.dedupValue)) return ReportOrganicOpen(query);
    // The second attempt only has to store the report. This pass classifies the opening below, so
    // the parked query must not do so again.
    if (!PushOpenJournal::TrackPushOpenDurably(playerId, report)) _whenJournalHasRoom = Query{query.coldLaunch, false};

    // For ComebackRewardManager, only a tapped comeback reward is an opening from a push; the
    // other kinds count as organic there, though their taps are journaled.
    if (data.kind != Push::kComebackReward.name) return ReportOrganicOpen(query);
    if (query.classify) ComebackRewardManager::ReportTrueOpenFromPush(data.kind, notification.id, !query.coldLaunch);
}

void PushOpenWatcher::ReportOrganicOpen(Query query) {
    if (query.classify) ComebackRewardManager::ReportOrganicOpen(query.coldLaunch ? "launch" : "foreground");
}

void PushOpenWatcher::OnReceived(const LocalNotification& notification) {
    const auto profile = GetProfile();
    const PushData data = Push::ParseNotificationData(notification.data, notification.id);
    // Without a bound profile the owner cannot be checked, so nothing is tracked.
    if (!profile || Push::BelongsToAnother(data, profile->playerId)) return;
    Push::TrackPush("push_native_delivery_observed", data.kind,
                    {{"notification_id", notification.id},
                     {"native_received", true},
                     {"schedule_token_present", !data.scheduleToken.empty()},
                     {"notification_owner_fenced", !data.ownerToken.empty()},
                     {"observation_coverage", "running_or_resumed"}});
}

}  // namespace qv
