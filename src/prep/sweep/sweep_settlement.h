// Settles a sweep: on the device with the offline backend, and otherwise by the server. A server sweep is journalled
// before it is sent and remembered until it is applied or refused for good, so a retry repeats the very same request.
#pragma once

#include "economy/durable_pending_economy.h"
#include "economy/sweep_manager.h"
#include "engine/async/task.h"
#include "prep/sweep/sweep_target.h"

namespace qv {

struct SweepRequest;

struct SweepOutcome {
    enum class Kind {
        Settled,
        NotSent,
        Unsettled,    // worth a retry
        Interrupted,  // the same, and the message is that of a fault
        Abandoned,    // the account changed or the owner went; recovery takes the journal's entry over
    };

    Kind kind;
    std::string message = {};
    float messageSeconds = 3.5f;
    SweepManager::SweepResult result = {};
};

namespace SweepSettlement {

// Complete on return unless the server is being asked.
Task<SweepOutcome> SettleAsync(SweepTarget target, int count, Owner owner);

// A new request, or the pending one again: the journal's entry, else the one remembered. Nothing while a different
// sweep is pending.
std::optional<SweepRequest> NextRequest(const std::optional<DurablePendingEconomy::Entry>& pending,
                                        const std::optional<SweepRequest>& remembered, const std::string& stageId,
                                        int count);
// On an account change.
void ForgetPendingSweep();

// Spends, grants and saves. Nothing when the energy does not suffice.
std::optional<SweepManager::SweepResult> RunBossSweep(const BossDefinition& boss, int stage, int count,
                                                      PlayerProfile& profile);

}  // namespace SweepSettlement
}  // namespace qv
