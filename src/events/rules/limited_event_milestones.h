// The score thresholds and rewards of the offline expedition and ascension.
#pragma once

#include <vector>

#include "core/records/limited_event_records.h"
#include "events/limited_progress_event_catalog.h"

namespace qv {

// None of them earned yet.
std::vector<LimitedProgressEventMilestone> LimitedEventMilestones(LimitedProgressEventKind kind);

}  // namespace qv
