// The client's side of the limited progress events: it loads their status, remembers the last one that the backend
// vouched for, and claims milestones. Offline the backend grants a claim; online the claim outbox shows it at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/event.h"
#include "core/records/limited_event_records.h"
#include "engine/async/task.h"

namespace qv {

class LimitedProgressEventManager {
public:
    // Callers of one account share one load. Claims still in the outbox show as claimed.
    static Task<LimitedProgressEventStatus> GetStatus();
    static Task<LimitedProgressEventClaimResult> Claim(std::string eventId, int targetMask);

    // Player id, event id, target mask and message of an instant claim that the server refused.
    static Event<std::string, std::string, int, std::string>& InstantClaimProjectionRejected();

    // For the claim outbox. The revision changes whenever the trusted status does.
    static bool IsTrustedClaimContextCurrent(std::string_view playerId, std::string_view eventId, int64_t revision);
    static void ApplyConfirmedClaimStatus(std::string_view playerId, const LimitedProgressEventClaimResult& result);
    static void NotifyInstantProjectionRejected(const std::string& playerId, const std::string& eventId, int targetMask,
                                                const std::string& message);
};

}  // namespace qv
