/*
 * Plans the local notifications of one bound account. A single Planner component holds the
 * profile, the schedule, the holdout and the permission and open watchers, and the free functions
 * work through it. OnProfileLoaded has to bind an account first, because Plan does nothing without
 * a profile. From then on energy changes, permission answers and the application's pause, focus
 * and quit events each lead to new plans. A change of account passes through
 * ResetForAccountChange, which unbinds the old one before the new one is set.
 */
#include "menu/energy_notification_manager.h"

#include <climits>

#include "analytics/retention_telemetry.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "economy/energy_manager.h"
#include "engine/scene/singleton.h"
#include "menu/notifications/push_holdout.h"
#include "menu/notifications/push_open_journal.h"
#include "menu/notifications/push_open_watcher.h"
#include "menu/notifications/push_permission.h"
#include "menu/notifications/push_schedule.h"
#include "platform/prefs.h"
#include "shop/shop_controller.h"

namespace qv::EnergyNotificationManager {
namespace {

constexpr int ReturnReminderHours = 20;
constexpr int ReturnReminderMaxDayIndex = 7;
constexpr int NewPlayerNudgeHours = 5;
constexpr const char* NewPlayerNudgeDoneKeyPrefix = "push.new_player_nudge_done.v2.";

// Gives 0, which Plan takes as a cancellation, when a minute or less is left or the wait does not
// fit an int. So 45 seconds gives 0, and 3600.5 gives 3600.
int SecondsUntilDailyGift(const PlayerProfile& profile) {
    const double seconds = ShopController::MarketRefreshRemaining(profile).TotalSeconds();
    return seconds <= 60 || seconds >= INT_MAX ? 0 : static_cast<int>(seconds);
}

// Decides what should be pending for the bound account.
class Planner : public Singleton<Planner> {
public:
    // Null between accounts, which makes Plan, the reschedules and the application events return
    // early.
    std::shared_ptr<PlayerProfile> profile;
    PushSchedule schedule;
    PushHoldout holdout;
    Ref<PushPermission> permission;
    Ref<PushOpenWatcher> opens;
    // Set by each energy reschedule, even when Plan then cancels the kind, so it says nothing by
    // itself about whether a notification is pending.
    int energyDelaySeconds = 0;

    bool MaySchedule() const { return profile && EnergyNotificationManager::IsEnabled() && !holdout.IsHeldOut(); }

    // No delay, or no right to notify, cancels the kind.
    void Plan(const PushKind& kind, int delaySeconds) {
        // Without an account the schedule is left as it is, not cancelled.
        if (!profile) return;
        if (!MaySchedule() || delaySeconds <= 0) return schedule.Cancel(kind);
        schedule.Schedule(kind, delaySeconds);
    }

    void RescheduleEnergy() {
        if (!profile) return;
        // Full or overfilled energy, or a maximum of zero, gives a delay of 0 and so cancels the
        // notification.
        const bool filling = profile->maxEnergy > 0 && profile->energy < profile->maxEnergy;
        energyDelaySeconds = filling ? EnergyManager::SecondsUntilFull(*profile) : 0;
        Plan(Push::kEnergyFull, energyDelaySeconds);
    }

    void RescheduleAll() {
        if (!profile) return;
        RescheduleEnergy();
        // Up to day index 7 the reminder is put 20 * 3600 = 72000 seconds ahead, and each new plan
        // moves it on. From index 8 the delay is 0, which also removes one still pending.
        const bool isNewPlayer = RetentionTelemetry::DayIndex() <= ReturnReminderMaxDayIndex;
        Plan(Push::kReturnReminder, isNewPlayer ? ReturnReminderHours * 3600 : 0);
        Plan(Push::kDailyGift, SecondsUntilDailyGift(*profile));
    }

    // Regeneration is brought up to date first, because the delay until full is computed from the
    // profile's energy. The profile is dereferenced unchecked, so callers make sure that one is
    // bound.
    void ReconcileAndReschedule() {
        EnergyManager::TickRegen(*profile, true);
        RescheduleAll();
    }

private:
    void OnCreate() override {
        // A planner that cannot claim the instance stops here, without child components or
        // subscriptions, so events are not handled twice.
        if (!ClaimInstance()) return;
        permission = GetNode().AddComponent<PushPermission>();
        opens = GetNode().AddComponent<PushOpenWatcher>();
        // A grant plans everything again, since earlier plans may have been made without
        // permission. A refusal cancels what is pending and clears the tray.
        permission->Answered().Subscribe(
            this, [this](bool granted) { granted ? RescheduleAll() : CancelNotifications(true); });
        EnergyManager::OnEnergyChanged().Subscribe(this, &Planner::RescheduleEnergy);
    }

    // One departure can bring both a pause and a loss of focus, so OnLeaving has to bear being run
    // twice. Planning again replaces the delays, and the stored flag keeps the nudge from being
    // planned a second time.
    void OnApplicationPause(bool paused) override { paused ? OnLeaving() : OnReturning(); }
    void OnApplicationFocus(bool focused) override { focused ? OnReturning() : OnLeaving(); }
    void OnApplicationQuit() override { OnLeaving(); }

    void OnLeaving() {
        if (!profile) return;
        opens->OnBackground();
        TryScheduleNewPlayerNudge();
        ReconcileAndReschedule();
    }

    void OnReturning() {
        if (!profile) return;
        opens->OnForeground();
        PushSchedule::ClearTray();
        ReconcileAndReschedule();
    }

    // Once for each account, even when a stronger notification takes its slot.
    void TryScheduleNewPlayerNudge() {
        const std::string key =
            Push::AccountKey(NewPlayerNudgeDoneKeyPrefix, "push-new-player-nudge-owner:", profile->playerId);
        // Only the first session qualifies, and an account that yields no key gets no nudge. The
        // flag is saved before planning, so an interruption between the two loses the nudge
        // instead of repeating it.
        if (!MaySchedule() || key.empty() || Prefs::GetBool(key) || RetentionTelemetry::SessionIndex() != 1) return;
        Prefs::SetBool(key, true);
        Prefs::Save();
        Plan(Push::kNewPlayerNudge, NewPlayerNudgeHours * 3600);
    }
};

Planner& EnsurePlanner() { return Planner::EnsureInstance("EnergyNotificationManager"); }

}  // namespace

void Install() {
    AnalyticsTracker::RegisterJournal(PushOpenJournal::ClearPushOpenTelemetryForPrivacyOptOut,
                                      {PushOpenJournal::PendingPushOpenReportKeyPrefix});
}
void EnsureExists() { EnsurePlanner(); }

void OnProfileLoaded(std::shared_ptr<PlayerProfile> profile) {
    Planner& planner = EnsurePlanner();
    // A null profile or another player id unbinds the old account first. The same id loaded again
    // skips the reset and just replaces the profile object.
    if (planner.profile && (!profile || profile->playerId != planner.profile->playerId)) ResetForAccountChange();
    if (!profile) return CancelNotifications(false);

    // The holdout and the schedule must belong to this account before MaySchedule is asked, since
    // the answer depends on the first and the cancellation after it acts on the second.
    planner.holdout.EvaluatePushHoldoutAssignment(profile->playerId);
    planner.schedule = PushSchedule(profile->playerId);
    planner.profile = profile;
    planner.opens->OnAccountBound(profile->playerId);
    if (!planner.MaySchedule()) return CancelNotifications(false);

    PushSchedule::ClearTray();
    planner.ReconcileAndReschedule();
    if (PushPermission::HasEarnedPermissionPrompt(*profile))
        planner.permission->RequestWhenCalm(profile->playerId, "profile_loaded");
}

void ResetForAccountChange() {
    // Uses Instance rather than EnsurePlanner, so a reset does not create a planner that has
    // nothing to forget.
    Planner* planner = Planner::Instance();
    if (!planner) return;
    // The profile goes first, so that anything set off by the steps below finds no account and
    // plans nothing.
    planner->profile = nullptr;
    planner->permission->Reset();
    planner->opens->Reset();
    // The schedule is still the old account's here, which is why cancelling and deleting come
    // before it is replaced by an empty one.
    RunOrWarn("[Notifications] Account reset cancellation failed: ", [] { CancelNotifications(true); });
    planner->schedule.DeleteStored();
    planner->schedule = PushSchedule();
    planner->holdout = {};
}

std::shared_ptr<PlayerProfile> GetProfile() { return Planner::Instance() ? Planner::Instance()->profile : nullptr; }
bool IsEnabled() { return Prefs::GetBool(PreferenceKey, true); }
bool IsSchedulingEnabled() { return Planner::Instance() ? Planner::Instance()->MaySchedule() : IsEnabled(); }

void SetEnabled(bool enabled, bool requestPermission) {
    Planner& planner = EnsurePlanner();
    // Stored before the profile is looked at, so the switch also takes effect when no account is
    // bound.
    Prefs::SetBool(PreferenceKey, enabled);
    Prefs::Save();
    if (!planner.profile) return;
    // The holdout is released before RescheduleAll, because MaySchedule would otherwise still be
    // false and each plan would turn into a cancellation.
    if (enabled) planner.holdout.ReleasePushHoldoutForExplicitOptIn();
    Push::TrackPush("push_setting_changed", "toggle", {{"enabled", enabled}});
    if (!enabled) return CancelNotifications(true);
    planner.RescheduleAll();
    if (requestPermission) planner.permission->RequestFromSettings(planner.profile->playerId);
}

void RequestPermissionAfterMilestone() {
    const Planner* planner = Planner::Instance();
    // MaySchedule is false without a profile, so the player id can be read below.
    if (planner && planner->MaySchedule())
        planner->permission->RequestWhenCalm(planner->profile->playerId, "milestone");
}

bool IsNativePermissionSheetActive() { return Planner::Instance() && Planner::Instance()->permission->IsSheetActive(); }

// A delay of zero or less cancels the reward's notification, and with no account bound the call
// has no effect.
void ScheduleComebackReward(int delaySeconds) { EnsurePlanner().Plan(Push::kComebackReward, delaySeconds); }
void CancelComebackReward() { EnsurePlanner().schedule.Cancel(Push::kComebackReward); }

bool HasScheduledNotification() {
    return Planner::Instance() && Planner::Instance()->schedule.IsPending(Push::kEnergyFull);
}
// The stored delay counts only while the notification is pending. It is the delay as it was
// planned, not the time still left.
int LastScheduledDelaySeconds() { return HasScheduledNotification() ? Planner::Instance()->energyDelaySeconds : 0; }
void CancelScheduledNotification() { EnsurePlanner().schedule.Cancel(Push::kEnergyFull); }

void CancelNotifications(bool includeDelivered) {
    EnsurePlanner().schedule.CancelAll();
    if (includeDelivered) PushSchedule::ClearTray();
}

}  // namespace qv::EnergyNotificationManager
