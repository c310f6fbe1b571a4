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

    bool IsPending() const { return _state.pending; }
    void CloseGate() { _state.pending = true; }
    void Reset();

    // One of these two ends every successful boot.
    void SchedulePostPlayableServices();
    void StartForReturningAccount();

    void NoteSceneLoaded();
    void TryStartFirstBattleRecovery(const std::string& trigger);
    // True when the deferred work is still outstanding and so takes the trigger for itself.
    bool TryStartPostPlayableBackendWork(const std::string& trigger);

private:
    struct ReleaseReport;
    struct State {
        bool pending = false;
        bool scheduled = false;
        bool firstBattleConfirmed = false;
        bool battleSceneObserved = false;
        bool battleExitObserved = false;
        bool backendWorkCompleted = false;
        std::optional<double> lastRecoveryAt;
        Task<> recovery;
        Task<> backendWork;
    };

    Routine ReleaseAfterPresentedFrame(AccountFence owner);
    Routine ClaimDisplayNameAfterPresentedFrame(AccountFence owner);
    Task<> RecoverFirstBattleProgressAsync(AccountFence owner, std::string trigger);
    Task<> RunPostPlayableBackendWorkAsync(AccountFence owner, std::string trigger);
    void StartAuthenticatedNonCriticalServices();
    bool ConfirmIfFirstBattleCleared();
    bool IsBackendWorkOutstanding() const { return _state.scheduled && !_state.backendWorkCompleted; }

    State _state;
};

}  // namespace qv
