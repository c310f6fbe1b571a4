/*
 * Analytics events are matched to named first-time milestones, kept per account in the preference
 * store. Observe picks the names and QueueMilestone stores a pending record, then hands it to the
 * tracker. A delivery callback sets the settled flag and deletes the record, while a failure
 * leaves the record for DrainPendingMilestones or the next matching event. The in-flight set,
 * shared by these paths, stops a record from being sent again while its callback is outstanding.
 * Without consent a milestone is settled at once and nothing is stored.
 */
#include "analytics/retention/retention_milestones.h"

#include <set>

#include "analytics/analytics_consent.h"
#include "analytics/retention/retention_calendar.h"
#include "analytics/retention_telemetry.h"
#include "analytics/screen_view_tracker.h"
#include "analytics/telemetry_support.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv {
namespace {

// The accounts that may have pending milestones, so that an opt-out finds them all.
constexpr std::string_view PendingMilestoneOwnerRegistry = "ret_pending_milestone_owners_v1";

// The values as they were when the milestone was reached. A later retry sends these, not the
// values at the time of delivery.
struct PendingMilestone {
    std::string milestone;
    double secondsSinceFirstOpen = 0;
    double secondsSinceLaunch = 0;
    int sessionIndex = 0;
    int dayIndex = 0;
    std::string screenName;

    QV_RECORD(milestone, secondsSinceFirstOpen, secondsSinceLaunch, sessionIndex, dayIndex, screenName)
};

// By pending key.
std::set<std::string>& MilestoneDeliveryInFlight() {
    // Held in memory only, so after a restart no key counts as in flight and a stored record can
    // be sent again.
    static std::set<std::string> keys;
    return keys;
}

std::string SettledKey(std::string_view ownerKey, std::string_view milestone) {
    return RetentionCalendar::ScopedKey(ownerKey, fmt::format("ms_{}", milestone));
}

std::string PendingKey(std::string_view ownerKey, std::string_view milestone) {
    return RetentionCalendar::ScopedKey(ownerKey, fmt::format("pending_ms_{}", milestone));
}

// The owner keys are joined by '|', so a key must not contain that character.
std::vector<std::string> PendingOwners() {
    return Split(Prefs::GetString(PendingMilestoneOwnerRegistry), '|', EmptyParts::Drop);
}

void RememberPendingMilestoneOwner(const std::string& ownerKey) {
    std::vector<std::string> owners = PendingOwners();
    if (AddUnique(owners, ownerKey)) Prefs::SetString(PendingMilestoneOwnerRegistry, Join(owners, "|"));
}

// Sends the stored record, not live values, so a first attempt and a retry carry the same
// milestone data.
void TryDeliverPendingMilestone(const RetentionCalendar& calendar, std::string_view milestone) {
    const std::string key = PendingKey(calendar.ownerKey, milestone);
    if (MilestoneDeliveryInFlight().contains(key)) return;
    std::string error;
    const auto record = LoadStoredRecord<PendingMilestone>(key, &error);
    if (!error.empty()) Log::Warning("[Retention] Pending milestone unreadable: {}", error);
    // QueueMilestone writes no new record while the key exists, so an unreadable or mismatched one
    // would block its milestone. Once it is deleted, the next occurrence can store a fresh one.
    if (!record || record->milestone != milestone) {
        telemetry::DeleteRecord(key);
        return;
    }

    // Marked before the call, so that a callback which runs during it already finds the key to
    // erase.
    MilestoneDeliveryInFlight().insert(key);
    // Captures copies, because the calendar and the record may be gone when delivery is confirmed.
    // The settled flag is set before the pending key goes, so WasReached finds one of the two at
    // each step.
    const auto onDelivered = [key, ownerKey = calendar.ownerKey, name = record->milestone] {
        RetentionMilestones::Settle(ownerKey, name);
        Prefs::DeleteKey(key);
        Prefs::Save();
        MilestoneDeliveryInFlight().erase(key);
    };
    // A failure only lifts the in-flight mark and keeps the record. The replay flag compares
    // sessions: a record stored in session 3 is a replay when sent in session 4, but not when
    // retried within session 3.
    AnalyticsTracker::TrackWithDeliveryCallbacks(
        "first_session_milestone",
        {{"milestone", record->milestone},
         {"seconds_since_first_open", record->secondsSinceFirstOpen},
         {"seconds_since_launch", record->secondsSinceLaunch},
         {"session_index", record->sessionIndex},
         {"day_index", record->dayIndex},
         {"screen_name", record->screenName},
         {"delivery_replayed", record->sessionIndex != calendar.sessionIndex}},
        {.onDelivered = onDelivered,
         .onFailed = [key] { MilestoneDeliveryInFlight().erase(key); },
         .requiredPlayerId = calendar.playerId,
         .isDeliveryAllowed = [playerId = calendar.playerId] { return telemetry::CurrentPlayerId() == playerId; }});
}

void QueueMilestone(std::string_view milestone) {
    const RetentionCalendar* calendar = RetentionCalendar::EnsureState();
    if (!calendar || Prefs::GetBool(SettledKey(calendar->ownerKey, milestone))) return;
    // Settling without sending uses the milestone up, so a later opt-in does not report a second
    // occurrence as the first.
    if (!AnalyticsConsent::IsOptedIn()) {
        RetentionMilestones::Settle(calendar->ownerKey, milestone);
        Prefs::Save();
        return;
    }
    // An existing record is left alone, so the values of the first occurrence stand. The owner is
    // registered before the record is saved, since opt-out finds records through that registry.
    if (const std::string key = PendingKey(calendar->ownerKey, milestone); !Prefs::HasKey(key)) {
        RememberPendingMilestoneOwner(calendar->ownerKey);
        SaveStoredRecord(
            key,
            PendingMilestone{std::string(milestone), telemetry::RoundNonNegative(calendar->SecondsSinceFirstOpen(), 1),
                             telemetry::RoundNonNegative(RetentionCalendar::SecondsSinceLaunch(), 1),
                             calendar->sessionIndex, calendar->dayIndex, ScreenViewTracker::CurrentScreen()});
    }
    // Reached also when the record was already there, so a repeat of the event retries a delivery
    // that failed.
    TryDeliverPendingMilestone(*calendar, milestone);
}

// A pending milestone counts as reached, so the answer does not depend on the network.
bool WasReached(std::string_view milestone) {
    const RetentionCalendar* calendar = RetentionCalendar::EnsureState();
    return calendar && (Prefs::GetBool(SettledKey(calendar->ownerKey, milestone)) ||
                        Prefs::HasKey(PendingKey(calendar->ownerKey, milestone)));
}

// The hero may be given by name or by id, in either case of letters. "archer_01" queues only the
// first milestone, "Dedadev" queues all three, and an empty name queues only the first.
void OnHeroUnlocked(const std::string& hero) {
    const auto isHero = [&](std::string_view name, std::string_view id) {
        return EqualsIgnoreCase(hero, name) || EqualsIgnoreCase(hero, id);
    };
    QueueMilestone("first_hero_unlocked");
    if (!hero.empty() && !isHero("Diza", "Archer_01")) QueueMilestone("first_non_starter_hero_unlocked");
    if (isHero("Dedadev", "Warrior_01")) QueueMilestone("dedadev_unlocked");
}

void OnVictoryConfirmed(const std::string& stageId) {
    QueueMilestone("first_victory");
    if (stageId == "1-2") QueueMilestone("first_stage_1_2_clear");
    if (stageId == "1-3") QueueMilestone("first_stage_1_3_clear");
}

}  // namespace

// Flags are compared as text without regard to case, so "True" counts as well as "true".
void RetentionMilestones::Observe(std::string_view eventName, const EventBody& body) {
    const auto text = [&](std::string_view key) { return telemetry::TextOf(body[key]); };
    const auto flag = [&](std::string_view key) { return EqualsIgnoreCase(text(key), "true"); };

    if (eventName == "boot_destination_render_outcome") {
        if (flag("terminal") && flag("success") && text("outcome") == "first_frame_presented") {
            QueueMilestone("first_frame_presented");
        }
    } else if (eventName == "battle_started") {
        QueueMilestone("first_battle_started");
    } else if (eventName == "battle_completed") {
        QueueMilestone("first_battle_completed");
    } else if (eventName == "battle_start_outcome") {
        if (flag("success") && text("stage_id") == "1-3") QueueMilestone("first_stage_1_3_started");
    } else if (eventName == "battle_result_confirmation") {
        if (flag("success") && flag("validated") && flag("reported_victory")) OnVictoryConfirmed(text("stage_id"));
    } else if (eventName == "tutorial_completed") {
        QueueMilestone("tutorial_complete");
    } else if (eventName == "tutorial_step") {
        // Shares its milestone with hero_unlocked. Whichever event comes first fixes the stored
        // values.
        if (text("step_name") == "starter_hero_granted") QueueMilestone("first_hero_unlocked");
    } else if (eventName == "hero_unlocked") {
        OnHeroUnlocked(text("hero_name"));
    } else if (eventName == "tutorial_popup") {
        if (text("sequence") == "gear_menu_pointer" && text("phase") == "step_shown") {
            QueueMilestone("first_gear_guide_started");
        }
    } else if (eventName == "gear_upgrade") {
        // An upgrade made before the guide started is ignored and does not use the milestone up.
        if (WasReached("first_gear_guide_started")) QueueMilestone("first_gear_guide_completed");
    }
}

// Goes through DurableMilestones, as opt-out does. A name that is queued but absent from that
// array would be neither retried here nor cleared there.
void RetentionMilestones::DrainPendingMilestones(std::string_view playerId) {
    if (!AnalyticsConsent::IsOptedIn() || IsBlank(playerId)) return;
    const RetentionCalendar* calendar = RetentionCalendar::EnsureState(playerId);
    if (!calendar) return;
    for (const std::string_view milestone : DurableMilestones) {
        if (Prefs::HasKey(PendingKey(calendar->ownerKey, milestone))) TryDeliverPendingMilestone(*calendar, milestone);
    }
}

void RetentionMilestones::Settle(std::string_view ownerKey, std::string_view milestone) {
    Prefs::SetBool(SettledKey(ownerKey, milestone), true);
}

// Tries each registered owner with each durable name, so two owners give 26 keys. Settled flags
// stay, which keeps milestones already reported from being reported again after a new opt-in.
void RetentionTelemetry::ClearPendingMilestonesForPrivacyOptOut() {
    for (const std::string& owner : PendingOwners()) {
        for (const std::string_view milestone : RetentionMilestones::DurableMilestones) {
            Prefs::DeleteKey(PendingKey(owner, milestone));
        }
    }
    // A key left here would hold back a later record under the same key until its old callback
    // came.
    MilestoneDeliveryInFlight().clear();
    telemetry::DeleteRecord(PendingMilestoneOwnerRegistry);
}

}  // namespace qv
