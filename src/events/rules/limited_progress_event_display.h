// How the limited progress event screen writes its numbers and fills its track, with no window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/limited_event_records.h"

namespace qv::LimitedProgressEventDisplay {

// "1D 5H", "3H 7M" or "0M 42S"; a negative span reads 0M 0S.
std::string FormatDuration(int64_t milliseconds);
// "950", "1.5K", "25K", "2.25M", truncated.
std::string FormatCompactNumber(int64_t value);
// The share of the bar to fill: the first node stands at 0.036, the last at 0.964, and the goal at the end.
float CalculateTrackFill(int score, int goal, const std::vector<LimitedProgressEventMilestone>& milestones);
// Tells whether a node's rewards changed; the first three only.
std::string RewardSignature(const std::vector<StarRewardGrant>& rewards);

}  // namespace qv::LimitedProgressEventDisplay
