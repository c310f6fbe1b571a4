/*
 * Keeps a queue of tapped notifications per account in the preferences and sends it one report at
 * a time. TrackPushOpenDurably appends to the queue and RetryPendingPushOpen sends its head. On
 * delivery, MarkPushOpenDelivered removes that report, announces free room and sends the next. An
 * index of owners lists the accounts with such records, and a set in memory keeps a report from
 * being sent twice at once.
 */
#include "menu/notifications/push_open_journal.h"

#include <set>

#include "analytics/analytics_consent.h"
#include "analytics/telemetry_support.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "menu/energy_notification_manager.h"
#include "menu/notifications/push_kinds.h"

namespace qv::PushOpenJournal {
namespace {

constexpr const char* LastPushOpenReportKeyPrefix = "push.last_open_reported.v2.";
constexpr const char* PushOpenOwnerIndexPref = "push.open_owner_index.v1";
constexpr int MaxPushOpenTelemetryOwners = 32;
constexpr int MaxPendingPushOpenReports = 8;

// The owner's hash is stored inside as well, so that Load can reject a record that does not match
// its key.
struct PendingPushOpenJournal {
    int schemaVersion = 1;
    std::string ownerHash;
    std::vector<PendingPushOpenReport> pending;
    QV_RECORD(schemaVersion, ownerHash, pending)
};

// Not stored, so after a restart a report whose delivery was never confirmed can be sent again.
std::set<std::string> reportsInFlight;

std::string OwnerHash(std::string_view playerId) {
    return AnalyticsTracker::HashScopedId("push-open-owner:", playerId);
}

bool IsBound(const std::string& playerId) {
    const auto profile = EnergyNotificationManager::GetProfile();
    return profile && profile->playerId == playerId;
}

// Always returns a usable journal: a missing or rejected record gives an empty one for this owner.
// Entries with no identity or with impossible ticks are left out, since BodyOf turns the ticks
// into a date. They stay in storage until the next Save.
PendingPushOpenJournal Load(const std::string& owner) {
    const std::string key = PendingPushOpenReportKeyPrefix + owner;
    std::string error;
    auto journal = LoadStoredRecord<PendingPushOpenJournal>(key, &error);
    if (journal && journal->schemaVersion == 1 && journal->ownerHash == owner) {
        std::erase_if(journal->pending, [](const PendingPushOpenReport& report) {
            return report.dedupValue.empty() || report.occurredUtcTicks < 1 ||
                   !DateTime::IsValidTicks(report.occurredUtcTicks);
        });
        return *journal;
    }
    if (Prefs::HasKey(key)) {
        telemetry::DeleteRecord(key);
        Log::Warning("[Notifications] Invalid push-open journal removed: {}", journal ? "InvalidData" : "JsonError");
    }
    return {1, owner, {}};
}

void Save(const PendingPushOpenJournal& journal) {
    const std::string key = PendingPushOpenReportKeyPrefix + journal.ownerHash;
    journal.pending.empty() ? telemetry::DeleteRecord(key) : SaveStoredRecord(key, journal);
}

// Oldest first. The index is how an opt-out finds the records of accounts that are not signed in.
std::vector<std::string> Owners() {
    std::vector<std::string> owners;
    for (const std::string& owner : Split(Prefs::GetString(PushOpenOwnerIndexPref), '|', EmptyParts::Drop))
        AddUnique(owners, owner);
    return owners;
}

// Leaves the index entry and the final Prefs::Save to the caller.
void ForgetOwner(const std::string& owner) {
    Prefs::DeleteKey(LastPushOpenReportKeyPrefix + owner);
    Prefs::DeleteKey(PendingPushOpenReportKeyPrefix + owner);
}

void RegisterPushOpenTelemetryOwner(const std::string& owner) {
    std::vector<std::string> owners = Owners();
    // A known owner keeps its place, so age means first registration, not last use. The 33rd owner
    // pushes out the first, together with its undelivered reports.
    if (!AddUnique(owners, owner)) return;
    if (Count(owners) > MaxPushOpenTelemetryOwners) {
        ForgetOwner(owners.front());
        owners.erase(owners.begin());
    }
    Prefs::SetString(PushOpenOwnerIndexPref, Join(owners, "|"));
    Prefs::Save();
}

void MarkPushOpenDelivered(const std::string& playerId, const std::string& dedupValue) {
    // Consent may have been withdrawn while the report was on its way; recording the delivery then
    // would store data again.
    if (!AnalyticsConsent::IsOptedIn()) return ClearPushOpenTelemetryForPrivacyOptOut();
    PendingPushOpenJournal journal = Load(OwnerHash(playerId));
    // Written before the report leaves the queue, so that the tap is never both absent from the
    // queue and unmarked.
    Prefs::SetString(LastPushOpenReportKeyPrefix + journal.ownerHash, dedupValue);
    std::erase_if(journal.pending,
                  [&](const PendingPushOpenReport& report) { return report.dedupValue == dedupValue; });
    Save(journal);
    // The account may have changed during the send. The old one's records are settled, but its
    // remaining reports wait until it is bound again.
    if (!IsBound(playerId)) return;
    if (Count(journal.pending) < MaxPendingPushOpenReports) Delivered().Raise();
    RetryPendingPushOpen(playerId);
}

EventBody BodyOf(const PendingPushOpenReport& report) {
    return Push::DecoratePushBody(report.kind,
                                  {{"opened_from_push", true},
                                   {"tap_confirmed", true},
                                   {"warm_open", report.warmOpen},
                                   {"notification_id", report.notificationId},
                                   {"account_scoped_dedup", true},
                                   {"schedule_token_present", report.scheduleTokenPresent},
                                   {"notification_owner_fenced", report.notificationOwnerFenced},
                                   {"occurred_client_utc", DateTime::FromTicks(report.occurredUtcTicks).ToIso()}});
}

}  // namespace

Event<>& Delivered() {
    static Event<> event;
    return event;
}

// Only the last delivered tap is remembered: once B has been delivered after A, A is no longer
// recognised.
bool WasReported(const std::string& playerId, const std::string& dedupValue) {
    return Prefs::GetString(LastPushOpenReportKeyPrefix + OwnerHash(playerId)) == dedupValue;
}

bool TrackPushOpenDurably(const std::string& playerId, const PendingPushOpenReport& report) {
    const std::string owner = OwnerHash(playerId);
    // True means that the tap need not be offered again, which also holds without an account,
    // without consent or after an earlier delivery.
    if (owner.empty() || !AnalyticsConsent::IsOptedIn()) return true;
    // Comes before the report is saved, so that an opt-out can find the record through the index.
    RegisterPushOpenTelemetryOwner(owner);
    if (WasReported(playerId, report.dedupValue)) return true;

    PendingPushOpenJournal journal = Load(owner);
    // A tap that is already queued is not added again, and it does not count as overflow even with
    // 8 reports waiting.
    const bool isNew = !FindBy(journal.pending, &PendingPushOpenReport::dedupValue, report.dedupValue);
    const bool overflows = isNew && Count(journal.pending) >= MaxPendingPushOpenReports;
    if (overflows) {
        Log::Warning("[Notifications] Push-open journal full; newest sticky tap deferred.");
    } else if (isNew) {
        journal.pending.push_back(report);
        Save(journal);
    }
    // Runs for a full journal too, since delivering the head is what makes room.
    RetryPendingPushOpen(playerId);
    return !overflows;
}

// Only the oldest is sent; its delivery sends the next.
void RetryPendingPushOpen(const std::string& playerId) {
    const std::string owner = OwnerHash(playerId);
    if (owner.empty() || !AnalyticsConsent::IsOptedIn()) return;
    const PendingPushOpenJournal journal = Load(owner);
    if (journal.pending.empty()) return;
    const PendingPushOpenReport& head = journal.pending.front();
    const std::string inFlight = owner + "|" + head.dedupValue;
    // Several occasions can call this for the same head; the failed insert stops the second send.
    if (!reportsInFlight.insert(inFlight).second) return;

    // Both callbacks hold copies because they can run after this function and its journal are
    // gone. A failed send merely frees the entry: the report stays queued for a later retry.
    const auto release = [inFlight] { reportsInFlight.erase(inFlight); };
    const auto delivered = [release, playerId, dedupValue = head.dedupValue] {
        release();
        MarkPushOpenDelivered(playerId, dedupValue);
    };
    // Evaluated when it is called, so it reflects the consent and the account of that moment.
    const auto isAllowed = [playerId] { return AnalyticsConsent::IsOptedIn() && IsBound(playerId); };
    if (!AnalyticsTracker::TrackWithDeliveryCallbacks("push_opened", BodyOf(head),
                                                      {delivered, release, playerId, isAllowed}))
        release();
}

void ClearPushOpenTelemetryForPrivacyOptOut() {
    for (const std::string& owner : Owners()) ForgetOwner(owner);
    // The bound account is cleared by its own hash, in case the index does not list it.
    if (const auto profile = EnergyNotificationManager::GetProfile()) ForgetOwner(OwnerHash(profile->playerId));
    Prefs::DeleteKey(PushOpenOwnerIndexPref);
    reportsInFlight.clear();
    Prefs::Save();
}

}  // namespace qv::PushOpenJournal
