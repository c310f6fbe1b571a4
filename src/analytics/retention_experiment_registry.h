// The retention experiments that the server has put the player in. The client never assigns.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace qv {

class EventBody;
struct RetentionExperimentAssignment;

namespace RetentionExperimentRegistry {

inline constexpr const char* EarlyFlowExperimentId = "retention_e1_v1";
inline constexpr const char* ReturnGapExperimentId = "retention_e2_v1";
inline constexpr const char* RelicPathExperimentId = "retention_e3_v1";
inline constexpr const char* AttributionExperimentId = "retention_e4_v1";
inline constexpr const char* OnboardingSummonExperimentId = "onboarding_summon_v1";
inline constexpr const char* ControlVariant = "control_v1";
inline constexpr const char* TreatmentVariant = "treatment_v1";

std::optional<RetentionExperimentAssignment> TryGetCurrentAssignment(std::string_view experimentId);
// Never without analytics consent.
bool IsTreatment(std::string_view experimentId);
bool IsControl(std::string_view experimentId);

// Reports each assignment once per run.
void ObserveTrustedAssignments(const std::vector<RetentionExperimentAssignment>& assignments);
bool IsValid(const RetentionExperimentAssignment& assignment);
bool SameAssignment(const RetentionExperimentAssignment& a, const RetentionExperimentAssignment& b);

void AppendAssignmentMetadata(EventBody& body, std::string_view experimentId);
// Only when an operation's answer holds exactly the profile's assignment; true when it did.
bool AppendExactResponseAssignmentMetadata(EventBody& body, const std::vector<RetentionExperimentAssignment>& answered,
                                           std::string_view experimentId);

}  // namespace RetentionExperimentRegistry
}  // namespace qv
