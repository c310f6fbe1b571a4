// The screen of the limited progress event: its milestones, the player's progress and the claim of what is reached.
#pragma once

#include <optional>

#include "core/records/limited_event_records.h"

namespace qv {

class LimitedProgressEventPopup {
public:
    static bool IsOpen();
    // Shows the status that the caller holds at once, and loads a fresh one.
    static void Show(const std::optional<LimitedProgressEventStatus>& status);
};

}  // namespace qv
