// What the raid facade's files share and nobody else: the recovery in flight, the outcome it settled, and the
// telemetry deliveries of this run.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/async/task.h"
#include "raid/rules/raid_records.h"

namespace qv {

class IRaidBackend;

namespace RaidManager {

struct RecoveryState {
    std::optional<RaidAttemptOutcome> recoveredAttempt;
    bool hasUnseenRecoveredAttempt = false;
    Task<std::shared_ptr<RaidAttemptOutcome>> recoveryTask;
    std::shared_ptr<IRaidBackend> recoveryBackend;
    std::set<std::string> recordedRecoveryDeliveries;
    std::set<std::string> recoveryTelemetryInFlight;
    std::set<std::string> combatSummariesInFlight;
};
RecoveryState& Recovery();

// A live attempt's begin journal is its own until it hands its submission over.
bool LiveAttemptOwnsPendingJournal();

}  // namespace RaidManager
}  // namespace qv
