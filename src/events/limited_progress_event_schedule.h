// The UTC calendar of the limited progress events: an ascension from Tuesday and an expedition from Friday, 48 hours
// each.
#pragma once

#include <optional>
#include <string>

#include "base/date_time.h"
#include "events/limited_progress_event_catalog.h"

namespace qv {

// The empty window has no id.
struct LimitedProgressEventWindow {
    std::string eventId;
    LimitedProgressEventKind kind = LimitedProgressEventKind::Expedition;
    DateTime startUtc;
    DateTime endUtc;

    bool IsActive(DateTime utcNow) const { return startUtc <= utcNow && utcNow < endUtc; }
};

class LimitedProgressEventSchedule {
public:
    static LimitedProgressEventWindow Build(LimitedProgressEventKind kind, DateTime startUtc);
    // The empty window between events.
    static LimitedProgressEventWindow Active(DateTime utcNow);
    static LimitedProgressEventWindow Next(DateTime utcNow);
    static LimitedProgressEventWindow CurrentOrNext(DateTime utcNow);
    // The event that ended last.
    static LimitedProgressEventWindow Previous(DateTime utcNow);
};

}  // namespace qv
