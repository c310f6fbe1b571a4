// The retention experiments that the server has put the player in.
#pragma once

#include <vector>

namespace qv {

struct RetentionExperimentAssignment;

namespace RetentionExperimentRegistry {

// Reports each assignment once per run.
void ObserveTrustedAssignments(const std::vector<RetentionExperimentAssignment>& assignments);

}  // namespace RetentionExperimentRegistry

}  // namespace qv
