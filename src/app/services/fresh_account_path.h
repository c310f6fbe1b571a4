// Gets a new account to its first battle quickly by holding back everything else, and releases that once the player
// has left the battle and its result is confirmed. For a returning account it starts the same services at once.
#pragma once

#include <optional>

#include "app/game_services.h"

namespace qv {

class FreshAccountPath : public Singleton<FreshAccountPath> {
public:
    static constexpr float FreshAccountInteractionWaitSeconds = 12;
    static constexpr double FreshAccountRecoveryRetryWindow = 3;

    bool IsPending() const { return _freshAccountPostPlayablePending; }
    void CloseGate() { _freshAccountPostPlayablePending = true; }
    void Reset();

    // One of these two ends every successful boot.
    void ScheduleFreshAccountPostPlayableServices();
    void StartForReturningAccount();

    void NoteSceneLoaded();
    void TryStartFreshAccountFirstBattleRecovery(const std::string& trigger);
    // Back in touch during the first battle: a result that its victory waits for is fetched there.
    void RecoverResultThatTheBattleAwaits();
    // True when the deferred work is still outstanding and so takes the trigger for itself.
    bool TryStartFreshAccountPostPlayableBackendWork(const std::string& trigger);

private:
    struct ReleaseReport;

    Routine StartFreshAccountServicesAfterPresentedFrame(AccountFence owner);
    Routine ClaimDisplayNameAfterPresentedFrame(AccountFence owner);
    Task<> RecoverFreshAccountFirstBattleProgressAsync(AccountFence owner, std::string trigger);
    Task<> RunFreshAccountPostPlayableBackendWorkAsync(AccountFence owner, std::string trigger);
    void StartAuthenticatedNonCriticalServices();
    bool ConfirmIfFirstBattleCleared();
    bool IsBackendWorkOutstanding() const {
        return _freshAccountPostPlayableScheduled && !_freshAccountPostPlayableBackendWorkCompleted;
    }

    bool _freshAccountPostPlayablePending = false;  // the gate
    bool _freshAccountPostPlayableScheduled = false;
    bool _freshAccountFirstBattleTrustedClearConfirmed = false;
    bool _freshAccountFirstBattleSceneObserved = false;
    bool _freshAccountFirstBattleExitObserved = false;
    bool _freshAccountPostPlayableBackendWorkCompleted = false;
    std::optional<double> _lastFreshAccountFirstBattleRecoveryTimestamp;
    Task<> _freshAccountFirstBattleRecoveryTask;
    Task<> _freshAccountPostPlayableBackendWorkTask;
};

}  // namespace qv
