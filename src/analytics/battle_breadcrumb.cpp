/*
 * Checks, loads, saves and deletes the stored battle breadcrumbs. Loading also cleans up: a record
 * that fails the checks is removed on the spot, so a caller gets a valid breadcrumb or nothing.
 * DeleteFrom builds on that to remove one particular battle and no other.
 */
#include "analytics/battle_breadcrumb.h"

#include "analytics/telemetry_support.h"
#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"

namespace qv {
namespace {

constexpr int kMaxIdLength = 64;

bool IsValid(const BattleBreadcrumb& crumb) {
    return crumb.schemaVersion == BattleBreadcrumbSchemaVersion && !IsBlank(crumb.id) &&
           Utf16Length(crumb.id) <= kMaxIdLength && AnalyticsTracker::IsSha256TelemetryHash(crumb.ownerHash) &&
           (crumb.lastPhase == kBattlePhaseStarted || IsAllowedBattlePhase(crumb.lastPhase));
}

}  // namespace

// The start phase is left out, so a phase update cannot take a battle back to it. A new phase must
// be added here, or updates to it are ignored and a breadcrumb that holds it is deleted on load.
bool IsAllowedBattlePhase(std::string_view phase) {
    using namespace AnalyticsTracker;
    constexpr std::string_view kPhases[] = {BattlePhaseRuntimeStarted,
                                            BattlePhaseViewsSpawned,
                                            BattlePhaseInputArmed,
                                            BattlePhaseTutorialShown,
                                            BattlePhaseAutoOn,
                                            BattlePhasePaused,
                                            BattlePhaseActive,
                                            BattlePhaseArenaResultSubmitting,
                                            BattlePhaseResultPresentedPending,
                                            BattlePhaseResultProcessing,
                                            BattlePhaseResultVisibleSettling,
                                            BattlePhaseRaidSubmitting};
    return Contains(kPhases, phase);
}

std::optional<BattleBreadcrumb> BattleBreadcrumb::Load(std::string_view key) {
    std::string error;
    auto crumb = LoadStoredRecord<BattleBreadcrumb>(key, &error);
    if (crumb && IsValid(*crumb)) return crumb;
    // The warning depends on the error text alone, while Clear runs for a missing or rejected
    // record as well.
    if (!error.empty()) Log::Warning("[Analytics] Invalid battle breadcrumb cleared (JsonError).");
    Clear(key);
    return std::nullopt;
}

void BattleBreadcrumb::Clear(std::string_view key) {
    if (!telemetry::DeleteRecord(key)) Log::Warning("[Analytics] Battle breadcrumb cleanup failed (SaveFailed).");
}

bool BattleBreadcrumb::SaveAs(std::string_view key, std::string_view failure) const {
    if (SaveStoredRecord(key, *this)) return true;
    Log::Warning("{}", failure);
    return false;
}

void BattleBreadcrumb::DeleteFrom(std::string_view key) const {
    // Read again, since a delivery can finish after another battle has taken the key.
    const auto stored = Load(key);
    if (stored && stored->id == id && stored->ownerHash == ownerHash) Clear(key);
}

}  // namespace qv
