// The one-step preview of the relic path, for the players in that experiment's treatment group.
#include "analytics/analytics_consent_prompt.h"
#include "analytics/content_progression_telemetry.h"
#include "analytics/retention_experiment_registry.h"
#include "analytics/retention_telemetry.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "tutorial/faction_talent_onboarding.h"
#include "tutorial/onboarding_gate.h"
#include "tutorial/onboarding_support.h"
#include "tutorial/tutorial_popup.h"

namespace qv::FactionTalentOnboarding {
namespace {

// The owner's hash is appended to this, so the seen flag is kept for each player rather than for
// the device.
constexpr const char* RoadmapSeenKeyPrefix = "retention_roadmap_seen_v1_";
// Sent with both events of a phase, so that the two can be matched on the same economy terms.
constexpr const char* kEconomyContract = "relic_path_d2_d3_d7_v1";
constexpr const char* kMessage =
    "<color=#FFD64A>YOUR RELIC PATH</color>\n"
    "<color=#FFD64A>D2</color> choose a hero shard focus  •  <color=#FFD64A>D3</color> choose an elemental relic route"
    "  •  <color=#FFD64A>D7</color> claim a Relic Choice Chest. The server verifies each day before anything unlocks; "
    "this screen grants nothing.";

// The owner for whom the preview last began in this run of the game. It holds a hash rather than a
// flag, so a second player who signs in during the same run can still be shown the preview.
std::string roadmapOwnerHashShownThisSession;

// Empty when it is unclear who is playing.
std::string CurrentRoadmapOwnerHash() {
    // Only this hash goes into the preference key, not the player id itself. It is computed afresh
    // on each call, which lets a caller notice that the account has changed.
    return AnalyticsTracker::HashScopedId("retention-roadmap-owner:",
                                          TryResolveStablePlayerId(AccountFence::Capture()).value_or(""));
}

// Reports one phase, "shown" or "completed", twice: as the preview's own event with the experiment
// assignment, and as a step of the shared mode funnel. A new phase name has to make sense in both.
void TrackRoadmap(const char* phase, const RetentionExperimentAssignment& treatment) {
    AnalyticsTracker::Track("retention_roadmap_preview", {{"phase", phase},
                                                          {"roadmap_version", 1},
                                                          {"surface", "main_menu"},
                                                          {"surface_hypothesis", "one_step_relic_path_v1"},
                                                          {"step_count", 1},
                                                          {"preview_only", false},
                                                          {"economy_changed", false},
                                                          {"server_verified_unlocks", true},
                                                          {"experiment_id", treatment.experimentId},
                                                          {"experiment_feature_key", treatment.featureKey},
                                                          {"experiment_variant", treatment.variant},
                                                          {"experiment_assignment_id", treatment.assignmentId},
                                                          {"experiment_assigned_at_utc", treatment.assignedAtUtc},
                                                          {"relic_path_economy_contract", kEconomyContract},
                                                          {"session_index", RetentionTelemetry::SessionIndex()},
                                                          {"day_index", RetentionTelemetry::DayIndex()}});
    ContentProgressionTelemetry::TrackModeFunnel(
        "relic_path", phase, "main_menu", "e3_treatment", true,
        {{"roadmap_version", 1}, {"relic_path_economy_contract", kEconomyContract}});
}

}  // namespace

// Returns true only when the guide has been started. Every refusal comes before the first side
// effect, so a false result leaves no mark and the call can be repeated later.
bool TryShowRetentionRoadmapPreview() {
    using namespace RetentionExperimentRegistry;
    if (!OnboardingGate::AllowsRetentionRoadmapPreview() || !Onboarding::IsTutorialComplete()) return false;
    if (AnalyticsConsentPrompt::BlocksAutomaticMainMenuSurfaces() || !PresentationSurfaceIsClear()) return false;
    const std::optional<RetentionExperimentAssignment> treatment = TryGetCurrentAssignment(RelicPathExperimentId);
    const std::string owner = CurrentRoadmapOwnerHash();
    // Without a known owner there is no key to store the flag under, so the preview waits until
    // the player can be identified.
    if (!treatment || owner.empty() || owner == roadmapOwnerHashShownThisSession) return false;
    if (Prefs::GetBool(RoadmapSeenKeyPrefix + owner)) return false;

    // Marked before the guide opens, while the lasting flag is written only when it completes. A
    // guide that is never finished therefore stays away for the rest of this run but may return in
    // the next.
    roadmapOwnerHashShownThisSession = owner;
    OnboardingGate::NotifyBeatStarted(OnboardingGate::Beat::RetentionRoadmap);
    TrackRoadmap("shown", *treatment);
    // Captures copies, because it runs after this function has returned.
    const auto markSeen = [owner, treatment] {
        // The account may have changed while the guide was open. In that case neither the flag nor
        // the "completed" event is recorded, as the player now present did not see it through.
        if (owner != CurrentRoadmapOwnerHash()) return;
        Onboarding::SaveFlag(RoadmapSeenKeyPrefix + owner);
        TrackRoadmap("completed", *treatment);
    };
    TutorialPopup::ShowGuide("retention_roadmap_identity_v1", {{.message = kMessage, .tapAnywhereToAdvance = true}},
                             markSeen);
    return true;
}

}  // namespace qv::FactionTalentOnboarding
