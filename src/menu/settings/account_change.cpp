/*
 * Finds the backend that can recover accounts, and holds back an account change while the economy
 * has unfinished work.
 */
#include "menu/settings/account_change.h"

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "economy/durable_economy_recovery.h"
#include "economy/durable_pending_economy.h"

namespace qv::AccountChange {

std::shared_ptr<IAccountRecoveryBackend> RecoveryBackend() {
    // The cast also gives null for a backend that does not implement account recovery.
    return std::dynamic_pointer_cast<IAccountRecoveryBackend>(GameServices::ActiveBackend());
}

bool MustWaitForEconomy() {
    if (!DurablePendingEconomy::HasBlockingPending() && !DurableEconomyRecovery::IsRunning()) return false;
    // Asked for on each refusal, even when a recovery is already running.
    DurableEconomyRecovery::RunAsync(false);
    return true;
}

}  // namespace qv::AccountChange
