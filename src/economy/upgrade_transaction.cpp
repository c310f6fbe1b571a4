/*
 * Carries the steps that kinds of upgrade share, from choosing a target level to judging the
 * server's answer. The target is fixed once and outlives a rebase, while PreviousLevel and
 * NewLevel must be set before BuildRequest reads them. ValidateAsync sends a copy of that request
 * and reports whether the answer was exact and whether the canonical profile has to be settled.
 */
#include "economy/upgrade_transaction.h"

#include "backend/backend_service.h"
#include "base/random.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "economy/trusted_upgrade_state_applier.h"
#include "economy/upgrade_queue.h"

namespace qv {

UpgradeTransaction::UpgradeTransaction(std::shared_ptr<PlayerProfile> profile, int intentLevels)
    : IntentLevels(std::max(1, intentLevels)), _profile(std::move(profile)) {}

bool UpgradeTransaction::IsAccountContextCurrent() const {
    return OptimisticUpgradeCoordinator::IsCurrentProfile(_profile.get());
}

Task<ValidationAttempt> UpgradeTransaction::ValidateAsync(std::shared_ptr<IBackendService> backend) {
    HasBeenSent = true;
    const TrustedUpgradeResult result = co_await backend->RequestTrustedUpgrade(RequestCopy());
    // Any success asks for a reconcile, an exact one too; a failure does so only when its error
    // code is terminal.
    co_return ValidationAttempt{
        .exact = IsExactConfirmation(result) && OptimisticUpgradeCoordinator::MatchesProjectedBalances(*this, result),
        .needsCanonicalReconcile =
            result.success || OptimisticUpgradeCoordinator::IsTerminalBusinessError(result.errorCode),
        .errorCode = result.errorCode,
        .errorMessage = result.errorMessage,
        .progressionRevision = result.progressionRevision,
        .canonicalSnapshot = result.trustedProfile};
}

// Each call draws a new request id, so calling it again after a send would lose the id of that
// send. Going from level 3 to 5 asks for 2 levels with target 5.
void UpgradeTransaction::BuildRequest(std::string action, std::string heroId, int skillIndex,
                                      std::string gearInstanceId) {
    Request = {.schemaVersion = 4,
               .requestId = Guid::New(),
               .action = std::move(action),
               .heroId = std::move(heroId),
               .skillIndex = skillIndex,
               .gearInstanceId = std::move(gearInstanceId),
               .requestedLevels = NewLevel - PreviousLevel,
               .targetLevel = NewLevel,
               .compactResponse = true};
}

TrustedUpgradeRequest UpgradeTransaction::RequestCopy() const { return Request; }

// The first call fixes the target and later calls only cap it: level 3 with an intent of 2 gives
// 5, and a rebase at level 4 still gives 5, not 6.
int UpgradeTransaction::ResolveAuthorizedTarget(int level, int maximumLevel) {
    if (_authorizedTargetLevel < 0) _authorizedTargetLevel = std::min(maximumLevel, level + IntentLevels);
    return std::min(maximumLevel, _authorizedTargetLevel);
}

void UpgradeTransaction::ExtendAuthorizedTarget(int targetLevel) {
    _authorizedTargetLevel = _authorizedTargetLevel < 0 ? targetLevel : std::max(_authorizedTargetLevel, targetLevel);
}

bool UpgradeTransaction::MatchesCommon(const TrustedUpgradeResult& result) const {
    return result.success && result.fullyApplied && TrustedUpgradeStateApplier::Matches(Request, result) &&
           result.previousLevel == PreviousLevel && result.newLevel == NewLevel &&
           result.levelsApplied == result.newLevel - result.previousLevel;
}

bool UpgradeTransaction::Refuse(std::string message) {
    ErrorMessage = std::move(message);
    return false;
}

}  // namespace qv
