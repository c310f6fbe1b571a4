/*
 * Hands retention values that were stored for the device to a single account. The first account
 * that finds any writes its owner key as the claim, and both the copying and the later LastPlay
 * compare against that claim. The device keys stay in place after the copy, which LastPlay depends
 * on. The calendar's ownerKey has to be set before either public function is called, since the
 * claim and the account's keys are built from it.
 */
#include "analytics/retention/legacy_retention.h"

#include <algorithm>
#include <span>

#include "analytics/retention/retention_calendar.h"
#include "analytics/retention/retention_milestones.h"
#include "base/collections.h"
#include "platform/prefs.h"

namespace qv {
namespace {

constexpr std::string_view LegacyMigrationOwner = "ret_account_v3_legacy_claim_owner";
constexpr std::string_view LegacyKeyFirstOpen = "ret_first_open_utc_v1";
constexpr std::string_view LegacyKeyLastSessionEnd = "ret_last_session_end_utc_v2";
constexpr std::string_view LegacyKeySessionCount = "ret_session_count_v1";
constexpr std::string_view LegacyKeyDistinctPhDays = "ret_distinct_ph_days_v2";
constexpr std::string_view LegacyKeyDistinctDays = "ret_distinct_days_v1";
constexpr std::string_view LegacyKeyLastPlayPhDay = "ret_last_play_ph_day_v2";
constexpr std::string_view LegacyKeyLastPlay = "ret_last_play_utc_v1";
constexpr std::string_view LegacyKeyLastPlayDay = "ret_last_play_day_v1";
constexpr std::string_view LegacyKeyMilestone = "ret_ms_v1_";
constexpr std::string_view LegacyKeyAccountMilestone = "ret_account_ms_v1_";

// Taken by position, so putting a new milestone among the first six changes which ones are carried
// over.
constexpr auto kLegacyMilestones = std::span(RetentionMilestones::DurableMilestones).first<6>();

std::string DeviceMilestoneKey(std::string_view milestone) {
    return fmt::format("{}{}", LegacyKeyMilestone, milestone);
}

bool HasLegacyState() {
    constexpr std::string_view kKeys[] = {LegacyKeyFirstOpen,      LegacyKeyLastSessionEnd, LegacyKeySessionCount,
                                          LegacyKeyDistinctPhDays, LegacyKeyLastPlayPhDay,  LegacyKeyLastPlay};
    return AnyOf(kKeys, &Prefs::HasKey) ||
           AnyOf(kLegacyMilestones, [](std::string_view name) { return Prefs::HasKey(DeviceMilestoneKey(name)); });
}

bool IsClaimOwner(const RetentionCalendar& calendar) {
    return Prefs::GetString(LegacyMigrationOwner) == calendar.ownerKey;
}

void CopyTextIfMissing(std::string_view from, const std::string& to) {
    const std::string text = Prefs::GetString(from);
    if (!text.empty() && !Prefs::HasKey(to)) Prefs::SetString(to, text);
}

// Tries the v2 day first. A timestamp is turned into its UTC+8 day, so a last play at 17:30 UTC on
// March 1 counts as March 2; if it can't be parsed, the v1 day text is used as it is.
std::string LastPlayDay() {
    if (std::string day = Prefs::GetString(LegacyKeyLastPlayPhDay); !day.empty()) return day;
    const auto lastPlay = DateTime::Parse(Prefs::GetString(LegacyKeyLastPlay));
    return lastPlay ? RetentionCalendar::DateOf(*lastPlay).DayKey() : Prefs::GetString(LegacyKeyLastPlayDay);
}

void TakeOverDeviceValues(const RetentionCalendar& calendar) {
    CopyTextIfMissing(LegacyKeyFirstOpen, calendar.Key("first_open_utc"));
    CopyTextIfMissing(LegacyKeyLastSessionEnd, calendar.Key("last_session_end_utc"));
    if (Prefs::HasKey(LegacyKeySessionCount) && !Prefs::HasKey(calendar.Key("session_count"))) {
        Prefs::SetInt(calendar.Key("session_count"), std::max(0, Prefs::GetInt(LegacyKeySessionCount)));
    }

    const int distinctDays = Prefs::GetInt(LegacyKeyDistinctPhDays, Prefs::GetInt(LegacyKeyDistinctDays));
    std::string lastDay = LastPlayDay();
    if (distinctDays > 0) {
        Prefs::SetInt(calendar.Key("distinct_ph_days"), distinctDays);
        // Without a day the calendar would count today on top: 5 stored days would become 6 at its
        // next refresh.
        if (lastDay.empty()) lastDay = RetentionCalendar::Today();
    }
    if (!lastDay.empty()) Prefs::SetString(calendar.Key("last_play_ph_day"), lastDay);

    for (const std::string_view milestone : kLegacyMilestones) {
        if (Prefs::GetBool(DeviceMilestoneKey(milestone))) RetentionMilestones::Settle(calendar.ownerKey, milestone);
    }
}

}  // namespace

void LegacyRetention::MigrateLegacyStateIfEligible(const RetentionCalendar& calendar) {
    const std::string checkedKey = calendar.Key("legacy_migration_checked");
    if (Prefs::GetBool(checkedKey)) return;
    if (HasLegacyState()) {
        if (Prefs::GetString(LegacyMigrationOwner).empty()) Prefs::SetString(LegacyMigrationOwner, calendar.ownerKey);
        if (IsClaimOwner(calendar)) TakeOverDeviceValues(calendar);
    }
    // These two are stored under the account's own key, so they need no claim.
    for (const std::string_view milestone : {"first_gear_guide_started", "first_gear_guide_completed"}) {
        if (Prefs::GetBool(fmt::format("{}{}_{}", LegacyKeyAccountMilestone, calendar.ownerKey, milestone))) {
            RetentionMilestones::Settle(calendar.ownerKey, milestone);
        }
    }
    // Set last, so a run cut short repeats the work, and the claim still names the same owner
    // then. It is also set when nothing was found or another account holds the claim, so this
    // account doesn't look again.
    Prefs::SetBool(checkedKey, true);
}

std::optional<DateTime> LegacyRetention::LastPlay(const RetentionCalendar& calendar) {
    return IsClaimOwner(calendar) ? DateTime::Parse(Prefs::GetString(LegacyKeyLastPlay)) : std::nullopt;
}

}  // namespace qv
