// The arena clash's trusted status: the private copy of the last successful status of one account, with its revision.
// Shared by the manager's files and nobody else.
#pragma once

#include <optional>

#include "app/game_services.h"
#include "core/records/weekly_event_records.h"

namespace qv::WeeklyArenaEventTrustedStatus {

// The signed-in account, when its backend, profile and player id agree.
std::optional<AccountFence> TryCaptureContext();
void Cache(const AccountFence& context, const WeeklyArenaEventStatus& status);

}  // namespace qv::WeeklyArenaEventTrustedStatus
