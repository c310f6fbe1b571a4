/*
 * Plans one account's notifications and keeps three places in step: the list in memory, a stored
 * record for each kind, and the platform's own schedule. Schedule works out the fire time, settles
 * collisions with other kinds, keeps an equal plan, and otherwise cancels the old one before it
 * registers and stores the new one. Cancel clears all three places and advances the kind's epoch
 * if a stored record still holds it. At construction Restore takes back just those records whose
 * epoch is current and whose notification the platform still holds.
 */
#include "menu/notifications/push_schedule.h"

#include <climits>
#include <cmath>

#include "analytics/telemetry_support.h"
#include "base/clock.h"
#include "base/collections.h"
#include "base/log.h"
#include "platform/local_notifications.h"
#include "ui/common/localization_manager.h"

namespace qv {
namespace {

constexpr int OpenHour = 9;
constexpr int CloseHour = 21;
constexpr int kMorningHour = 10;
// Serves three ends: how close two kinds may fire before they collide, how far a new plan may
// shift and still count as unchanged, and how long past its time a stored record is still
// restored. Exactly 60 seconds is still within it.
constexpr int ScheduleDedupToleranceSeconds = 60;
constexpr const char* PersistedScheduleKeyPrefix = "push.schedule.v2.";
constexpr const char* ScheduleEpochKeyPrefix = "push.schedule_epoch.v1.";

struct PersistedSchedule {
    int notificationId = 0;
    std::string kind;
    int scheduleEpoch = 0;
    int64_t fireAtUtcTicks = 0;
    std::string titleFingerprint;
    std::string bodyFingerprint;
    QV_RECORD(notificationId, kind, scheduleEpoch, fireAtUtcTicks, titleFingerprint, bodyFingerprint)
};

// The device has one slot for each kind. Every cancellation advances its epoch, which outdates the stored schedules of
// all accounts.
std::string EpochKey(const PushKind& kind) { return std::string(ScheduleEpochKeyPrefix) + kind.name; }
// Never below 1, so the default epoch of 0 in PersistedSchedule cannot match.
int ScheduleEpochFor(const PushKind& kind) { return std::max(1, Prefs::GetInt(EpochKey(kind), 1)); }

// Whether a stored schedule of the kind, of any account, holds the kind's current epoch; one that cannot be read is
// taken to. Only such a one has anything for a cancellation to outdate.
bool StoredWithCurrentEpoch(const PushKind& kind, int epoch) {
    // The leading dot matches how StorageKey ends its keys and keeps a kind from matching another
    // whose name merely ends in the same letters. The account part in between is left open, so
    // records of all accounts are found.
    const std::string suffix = std::string(".") + kind.name;
    for (const std::string& key : Prefs::Keys()) {
        if (!key.starts_with(PersistedScheduleKeyPrefix) || !key.ends_with(suffix)) continue;
        const std::string* text = Prefs::FindString(key);
        const std::optional<PersistedSchedule> stored = text ? FromJsonText<PersistedSchedule>(*text) : std::nullopt;
        if (!stored || stored->scheduleEpoch == epoch) return true;
    }
    return false;
}

// A kind cancelled again with nothing scheduled since, as every start does for the kinds it does not plan, keeps its
// epoch: no stored schedule holds it any more, and the save stays as it was.
void AdvanceScheduleEpoch(const PushKind& kind) {
    const int epoch = ScheduleEpochFor(kind);
    if (!StoredWithCurrentEpoch(kind, epoch)) return;
    // At INT_MAX the epoch starts again at 1, since adding 1 would overflow.
    Prefs::SetInt(EpochKey(kind), epoch == INT_MAX ? 1 : epoch + 1);
}

// Fingerprints are only compared for equality. They let a restored plan notice that its text has
// changed, for instance with the language, without the text itself being stored.
std::string TextFingerprint(const std::string& text) {
    return AnalyticsTracker::HashSensitiveTelemetryId("push-copy:" + text);
}

double SecondsApart(DateTime a, DateTime b) { return std::abs((a - b).TotalSeconds()); }
bool SchedulesCollide(DateTime a, DateTime b) { return SecondsApart(a, b) <= ScheduleDedupToleranceSeconds; }

}  // namespace

PushSchedule::PushSchedule(std::string playerId) : _playerId(std::move(playerId)) {
    // Restore may delete outdated keys but does not save, so one save after the loop covers all
    // kinds.
    for (const PushKind& kind : Push::kKinds) Restore(kind);
    Prefs::Save();
}

// The closing hour is already outside: 20:59 stays as it is, while 21:00 and 22:30 move to 10:00
// the next day and 03:00 moves to 10:00 the same day.
DateTime PushSchedule::ClampToDaytime(DateTime utc) {
    const DateTime local = Clock::ToLocal(utc);
    if (local.Hour() >= OpenHour && local.Hour() < CloseHour) return utc;
    const DateTime morning = local.Date().AddDays(local.Hour() >= CloseHour ? 1 : 0).AddHours(kMorningHour);
    // The offset is taken near the morning, not at the original time, because the clocks may
    // change overnight. From 23:00 at UTC+1, which is 22:00 UTC, the morning is 11 hours on, at
    // 09:00 UTC; if the offset there is +2, the result is 08:00 UTC.
    const DateTime morningUtc = morning - Clock::LocalOffset(utc + (morning - local));
    return morningUtc > Clock::UtcNow() ? morningUtc : Clock::UtcNow().AddHours(1);
}

// The pointer leads into _scheduledPushes and holds only until that list changes.
const PushSchedule::ScheduledPush* PushSchedule::Find(const PushKind& kind) const {
    return FindIf(_scheduledPushes, [&](const ScheduledPush& push) { return push.kind.id == kind.id; });
}

void PushSchedule::Schedule(const PushKind& kind, int delaySeconds) {
    const DateTime now = Clock::UtcNow();
    const DateTime due = now.AddSeconds(delaySeconds);
    const std::string title = LocalizationManager::Get(std::string(kind.textKeyPrefix) + "title");
    const std::string body = LocalizationManager::Get(std::string(kind.textKeyPrefix) + "body");
    const ScheduledPush wanted{kind, kind.daytimeOnly ? ClampToDaytime(due) : due, TextFingerprint(title),
                               TextFingerprint(body)};
    // Comes before the lookup below, because it may cancel other kinds and so shift the entries of
    // the list.
    if (!ResolveConflicts(wanted)) return;

    const ScheduledPush* existing = Find(kind);
    if (existing && existing->titleFingerprint == wanted.titleFingerprint &&
        existing->bodyFingerprint == wanted.bodyFingerprint &&
        SchedulesCollide(existing->fireAtUtc, wanted.fireAtUtc)) {
        return Log::Info(
            "[Notifications] Kept existing {} schedule; requested fire time changed by less than {} seconds.",
            kind.name, ScheduleDedupToleranceSeconds);
    }
    // Noted now, since Cancel erases the entry that existing points to.
    const bool replaces = existing != nullptr;
    // Must come before Persist: it deletes the stored record and may advance the epoch, and the
    // new record has to carry the epoch that is current afterwards.
    Cancel(kind);
    const int id = Push::InitializePlatform().Schedule(
        {kind.id, title, body, Push::BuildNotificationData(kind, wanted.fireAtUtc, _playerId), wanted.fireAtUtc});
    _scheduledPushes.push_back(wanted);
    Persist(wanted);

    // Counted from the final time, after any move to the morning, and reported as at least 60: a
    // push due in 30 seconds is reported with 60.
    const int reportedDelay = std::max(60, static_cast<int>((wanted.fireAtUtc - now).TotalSeconds()));
    Push::TrackPush("push_scheduled", kind.name,
                    {{"delay_seconds", reportedDelay},
                     {"delay_hours", telemetry::RoundNonNegative(reportedDelay / 3600.0, 2)},
                     {"clamped", kind.daytimeOnly},
                     {"persistent_idempotency", true},
                     {"replaced_existing", replaces},
                     {"notification_id", id},
                     {"native_schedule_accepted", true},
                     {"delivery_observation_available", true}});
    Log::Info("[Notifications] Scheduled {} in {} seconds.", kind.name, reportedDelay);
}

bool PushSchedule::ResolveConflicts(const ScheduledPush& wanted) {
    const PushKind& kind = wanted.kind;
    const auto report = [&](const char* action, const ScheduledPush& competitor) {
        const double delta = SecondsApart(wanted.fireAtUtc, competitor.fireAtUtc);
        Push::TrackPush("push_schedule_conflict", kind.name,
                        {{"action", action},
                         {"competing_push_kind", competitor.kind.name},
                         {"requested_priority", kind.priority},
                         {"competing_priority", competitor.kind.priority},
                         {"fire_delta_seconds", telemetry::RoundNonNegative(delta, 2)}});
    };
    // Copies, not pointers, because Cancel below erases from the list being filtered.
    const std::vector<ScheduledPush> colliders = Filter(_scheduledPushes, [&](const ScheduledPush& other) {
        return other.kind.id != kind.id && SchedulesCollide(other.fireAtUtc, wanted.fireAtUtc);
    });
    const auto strongest = std::max_element(colliders.begin(), colliders.end(), [](const auto& a, const auto& b) {
        return a.kind.priority < b.kind.priority;
    });
    // On equal priority the one already planned stays. If even the strongest is weaker than the
    // wanted kind, so are the rest, and all of them give way.
    if (strongest != colliders.end() && strongest->kind.priority >= kind.priority) {
        const int previous = std::exchange(_suppressedScheduleConflicts[kind.id], strongest->kind.id);
        // A kind that is planned again and loses to the same rival is reported once. A new entry
        // in the map starts at 0, so the first loss differs from it and is reported; a plan still
        // pending has to be cancelled in any case.
        if (IsPending(kind) || previous != strongest->kind.id) {
            Cancel(kind);
            report("suppressed_lower_priority", *strongest);
        }
        return false;
    }
    _suppressedScheduleConflicts.erase(kind.id);
    for (const ScheduledPush& collider : colliders) {
        Cancel(collider.kind);
        report("replaced_lower_priority", collider);
    }
    return true;
}

void PushSchedule::Cancel(const PushKind& kind) {
    // Must run before the key is deleted: it looks for a stored record with the current epoch, and
    // without this account's own record it could leave the epoch unchanged.
    AdvanceScheduleEpoch(kind);
    std::erase_if(_scheduledPushes, [&](const ScheduledPush& push) { return push.kind.id == kind.id; });
    if (const std::string key = StorageKey(kind); !key.empty()) Prefs::DeleteKey(key);
    Prefs::Save();
    Push::InitializePlatform().CancelScheduled(kind.id);
}

void PushSchedule::CancelAll() {
    for (const PushKind& kind : Push::kKinds) Cancel(kind);
    // Forgets past losses, so that the next suppression is reported again.
    _suppressedScheduleConflicts.clear();
}

// Removes only this account's records. Epochs, the list in memory and what the platform has
// scheduled stay.
void PushSchedule::DeleteStored() const {
    for (const PushKind& kind : Push::kKinds) Prefs::DeleteKey(StorageKey(kind));
    Prefs::Save();
}

void PushSchedule::ClearTray() {
    LocalNotifications& platform = Push::InitializePlatform();
    for (const PushKind& kind : Push::kKinds) platform.CancelDelivered(kind.id);
}

std::string PushSchedule::StorageKey(const PushKind& kind) const {
    const std::string owner = Push::AccountKey(PersistedScheduleKeyPrefix, "push-schedule-owner:", _playerId);
    return owner.empty() ? owner : owner + "." + kind.name;
}

void PushSchedule::Persist(const ScheduledPush& push) const {
    const std::string key = StorageKey(push.kind);
    if (key.empty()) return;
    SaveStoredRecord(key, PersistedSchedule{push.kind.id, push.kind.name, ScheduleEpochFor(push.kind),
                                            push.fireAtUtc.Ticks(), push.titleFingerprint, push.bodyFingerprint});
}

void PushSchedule::Restore(const PushKind& kind) {
    const std::string key = StorageKey(kind);
    if (key.empty() || !Prefs::HasKey(key)) return;
    const auto stored = LoadStoredRecord<PersistedSchedule>(key);
    const DateTime cutoff = Clock::UtcNow().AddSeconds(-ScheduleDedupToleranceSeconds);
    // The id and name must both still fit the kind, and the epoch must not have moved on through a
    // cancellation, which may have come from another account. A record 30 seconds past its time
    // still counts, one 61 seconds past does not.
    const bool counts = stored && stored->notificationId == kind.id && stored->kind == kind.name &&
                        stored->scheduleEpoch == ScheduleEpochFor(kind) &&
                        DateTime::IsValidTicks(stored->fireAtUtcTicks) && stored->fireAtUtcTicks >= cutoff.Ticks();
    if (!counts || !LocalNotifications::Get().StillHolds(kind.id)) return Prefs::DeleteKey(key);
    _scheduledPushes.push_back(
        {kind, DateTime::FromTicks(stored->fireAtUtcTicks), stored->titleFingerprint, stored->bodyFingerprint});
}

}  // namespace qv
