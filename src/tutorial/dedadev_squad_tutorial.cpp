/*
 * Keeps two saved flags per player scope, pending and complete, which together tell whether the
 * squad lesson is owed. Complete outweighs pending: once it is set, recruiting the hero again
 * queues nothing. TrackStep only reports progress and touches neither flag.
 */
#include "tutorial/dedadev_squad_tutorial.h"

#include "analytics/analytics_tracker.h"
#include "base/collections.h"
#include "base/strings.h"
#include "platform/prefs.h"
#include "tutorial/onboarding_support.h"

namespace qv::DedadevSquadTutorial {
namespace {

constexpr const char* kHeroId = "Warrior_01";
constexpr const char* AnalyticsEvent = "dedadev_squad_tutorial";
constexpr const char* AnalyticsTutorialId = "dedadev_squad_v1";
constexpr const char* PendingPrefix = "dedadev_squad_tutorial_pending_v1_";
constexpr const char* CompletePrefix = "dedadev_squad_tutorial_complete_v1_";

// Kept in memory as scope and step, so another player in the same run reports the steps afresh.
std::vector<std::string> trackedSessionSteps;

std::string PendingKey() { return PendingPrefix + Onboarding::CurrentPlayerScope(); }
std::string CompleteKey() { return CompletePrefix + Onboarding::CurrentPlayerScope(); }

}  // namespace

bool IsPending() { return !Prefs::GetBool(CompleteKey()) && Prefs::GetBool(PendingKey()); }

// Callers may pass the hero's name or its id, in any case.
bool IsDedadev(std::string_view heroNameOrId) {
    return EqualsIgnoreCase(heroNameOrId, HeroName) || EqualsIgnoreCase(heroNameOrId, kHeroId);
}

void QueueIfDedadev(std::string_view heroNameOrId) {
    if (IsDedadev(heroNameOrId) && !Prefs::GetBool(CompleteKey())) Onboarding::SaveFlag(PendingKey());
}

void Complete() {
    // Removed before SaveFlag, so that the save covers both changes.
    Prefs::DeleteKey(PendingKey());
    Onboarding::SaveFlag(CompleteKey());
}

void TrackStep(std::string_view step, int slotIndex, std::string_view reason) {
    // Trimmed and lowered first, so " Open " and "open" count as one step.
    const std::string name = ToLower(Trim(step));
    if (name.empty() || !AddUnique(trackedSessionSteps, Onboarding::CurrentPlayerScope() + "|" + name)) return;
    AnalyticsTracker::Track(AnalyticsEvent, {{"tutorial_id", AnalyticsTutorialId},
                                             {"step", name},
                                             {"slot_index", slotIndex >= 0 ? Json(slotIndex) : Json()},
                                             {"reason", IsBlank(reason) ? Json() : Json(reason)}});
}

}  // namespace qv::DedadevSquadTutorial
