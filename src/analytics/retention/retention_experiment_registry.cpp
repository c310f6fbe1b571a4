/*
 * Answers which variant of an experiment the player has, and keeps analytics informed of it. Every
 * lookup goes through TryGetCurrentAssignment, which reads the profile, reports the assignments
 * found there and then returns a valid one for the experiment. ObserveTrustedAssignments must
 * therefore not use that lookup itself, or the two would call each other without end. The table of
 * experiments limits what is accepted: an id that is not in it has no assignment.
 */
#include "analytics/retention_experiment_registry.h"

#include <set>

#include "analytics/analytics_consent.h"
#include "analytics/telemetry_support.h"
#include "app/game_services.h"
#include "base/collections.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

using Assignment = RetentionExperimentAssignment;

struct Experiment {
    std::string_view id;
    std::string_view featureKey;
};

constexpr Experiment kExperiments[] = {
    {RetentionExperimentRegistry::EarlyFlowExperimentId, "early_flow_v1"},
    {RetentionExperimentRegistry::ReturnGapExperimentId, "return_gap_v1"},
    {RetentionExperimentRegistry::RelicPathExperimentId, "relic_path_v1"},
    {RetentionExperimentRegistry::AttributionExperimentId, "attribution_v1"},
    {RetentionExperimentRegistry::OnboardingSummonExperimentId, "onboarding_summon_v1"},
};

// Kept for the whole run and keyed by assignment id alone, so an id is reported once even if
// accounts change.
std::set<std::string>& ObservedAssignmentIds() {
    static std::set<std::string> ids;
    return ids;
}

// Both lengths are inclusive. With 16 and 64, a token of 15 characters fails, and so does a longer
// one with a space in it.
bool IsSafeToken(std::string_view token, size_t shortest, size_t longest) {
    constexpr std::string_view kAllowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    return token.size() >= shortest && token.size() <= longest && token.find_first_not_of(kAllowed) == token.npos;
}

bool HasVariant(std::string_view experimentId, std::string_view variant) {
    const auto assignment = RetentionExperimentRegistry::TryGetCurrentAssignment(experimentId);
    return assignment && assignment->variant == variant;
}

}  // namespace

std::optional<Assignment> RetentionExperimentRegistry::TryGetCurrentAssignment(std::string_view experimentId) {
    // The owner check stands before the profile is dereferenced in the next statement.
    if (!FindBy(kExperiments, &Experiment::id, experimentId) || telemetry::ProfileOwnerId().empty())
        return std::nullopt;
    const std::vector<Assignment> assignments = GameServices::Player()->retentionExperiments;
    // Reported first, so that no feature acts on an assignment that analytics has not seen.
    ObserveTrustedAssignments(assignments);
    // The pointer leads into the local list, so the entry is copied out before that list goes
    // away.
    const Assignment* current = FindIf(
        assignments, [&](const Assignment& entry) { return entry.experimentId == experimentId && IsValid(entry); });
    return current ? std::optional(*current) : std::nullopt;
}

// Not the opposite of IsControl: without consent a member of the treatment group is in neither,
// while a control member still counts as control.
bool RetentionExperimentRegistry::IsTreatment(std::string_view experimentId) {
    return AnalyticsConsent::IsOptedIn() && HasVariant(experimentId, TreatmentVariant);
}

bool RetentionExperimentRegistry::IsControl(std::string_view experimentId) {
    return HasVariant(experimentId, ControlVariant);
}

void RetentionExperimentRegistry::ObserveTrustedAssignments(const std::vector<Assignment>& assignments) {
    // Leaves before any id is recorded, so assignments seen without consent are still reported
    // once it is given.
    if (!AnalyticsConsent::IsOptedIn() || telemetry::ProfileOwnerId().empty()) return;
    for (const Assignment& assignment : assignments) {
        // Validity comes first, so that a malformed entry doesn't use up its id.
        if (!IsValid(assignment) || !ObservedAssignmentIds().insert(assignment.assignmentId).second) continue;
        AnalyticsTracker::Track("retention_experiment_assignment", {{"assignment_schema", "qv-retention-assignment-v1"},
                                                                    {"experiment_id", assignment.experimentId},
                                                                    {"feature_key", assignment.featureKey},
                                                                    {"variant", assignment.variant},
                                                                    {"assignment_id", assignment.assignmentId},
                                                                    {"assigned_at_utc", assignment.assignedAtUtc},
                                                                    {"server_persisted", true},
                                                                    {"observed_before_exposure", true}});
    }
}

// The feature key must come from the same table row as the id: early_flow_v1 under the return gap
// experiment is rejected. The time only has to parse.
bool RetentionExperimentRegistry::IsValid(const Assignment& assignment) {
    const Experiment* experiment = FindBy(kExperiments, &Experiment::id, assignment.experimentId);
    return experiment && assignment.featureKey == experiment->featureKey &&
           (assignment.variant == ControlVariant || assignment.variant == TreatmentVariant) &&
           IsSafeToken(assignment.assignmentId, 16, 64) && DateTime::Parse(assignment.assignedAtUtc);
}

// Compares the full JSON, so a new variant under the same assignment id counts as a different
// assignment.
bool RetentionExperimentRegistry::SameAssignment(const Assignment& a, const Assignment& b) {
    return ToJson(a) == ToJson(b);
}

void RetentionExperimentRegistry::AppendAssignmentMetadata(EventBody& body, std::string_view experimentId) {
    const auto assignment = TryGetCurrentAssignment(experimentId);
    if (!assignment) return;
    body.Merge({{"experiment_id", assignment->experimentId},
                {"experiment_feature_key", assignment->featureKey},
                {"experiment_variant", assignment->variant},
                {"experiment_assignment_id", assignment->assignmentId},
                {"experiment_assigned_at_utc", assignment->assignedAtUtc}});
}

// The answer must hold exactly one entry for the experiment, identical to the current one; even
// two identical entries fail. Entries for other experiments are ignored. On false the body is
// untouched.
bool RetentionExperimentRegistry::AppendExactResponseAssignmentMetadata(EventBody& body,
                                                                        const std::vector<Assignment>& answered,
                                                                        std::string_view experimentId) {
    if (answered.empty() || !AnalyticsConsent::IsOptedIn()) return false;
    const auto current = TryGetCurrentAssignment(experimentId);
    const auto entries = Filter(answered, [&](const Assignment& entry) { return entry.experimentId == experimentId; });
    if (!current || entries.size() != 1 || !SameAssignment(entries.front(), *current)) return false;
    AppendAssignmentMetadata(body, experimentId);
    return true;
}

}  // namespace qv
