// What the raid facade's files share and nobody else: the recovery in flight, the outcome it settled, and the
// telemetry deliveries of this run.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "engine/async/task.h"
#include "raid/rules/raid_records.h"

namespace qv {

class IRaidBackend;

namespace RaidManager {

struct RecoveryState {
    std::optional<RaidAttemptOutcome> _recoveredAttempt;
    bool _hasUnseenRecoveredAttempt = false;
    Task<std::shared_ptr<RaidAttemptOutcome>> _recoveryTask;
    std::shared_ptr<IRaidBackend> _recoveryBackend;
    std::recursive_mutex _recoveryGate;  // over the two fields above
    std::set<std::string> RecordedRecoveryDeliveries;
    std::set<std::string> RecoveryTelemetryInFlight;
    std::set<std::string> CombatSummariesInFlight;
};
RecoveryState& Recovery();

// A live attempt's begin journal is its own until it hands its submission over.
bool LiveAttemptOwnsPendingJournal();

}  // namespace RaidManager
}  // namespace qv
