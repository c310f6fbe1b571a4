// Keeps the profile in step with the server's: fetches the trusted snapshot, never over local work that the server has
// not seen, and finishes what was left half-done when the connection comes back.
#pragma once

#include <optional>

#include "app/game_services.h"
#include "app/services/pending_economy.h"

namespace qv {

class ProfileSync : public Singleton<ProfileSync> {
public:
    static constexpr double TrustedProfileFreshnessWindow = 45;

    // A caller during a running refresh joins it. False when the refresh was deferred or dropped.
    Task<bool> RefreshAsync(bool force);
    // The refresh of a new account, whose gate bars the ordinary one.
    Task<bool> RefreshFreshAccountFirstBattleProfileAsync(std::function<bool()> ownerIsCurrent);
    // Marks a refresh as owed; it runs as soon as nothing optimistic is pending.
    void RequestRefresh();
    void RefreshIfOwed();
    bool IsRefreshOwed() const { return _trustedRefreshRequested; }
    void NoteProfileLoaded();

    // One run at a time for an account.
    Task<> RecoverAndRefreshAfterReconnectAsync(NotifyPlayer notify);

private:
    enum class Fetch { Applied, Failed, Stale };

    void OnCreate() override;
    void OnOptimisticClaimOutboxSettled();
    Task<bool> RefreshTrustedProfileCoreAsync();
    Task<Fetch> FetchAndApplyAsync(std::function<bool()> ownerIsCurrent);
    Task<> SettleOptimisticWorkAsync(AccountFence owner);

    Task<bool> _trustedProfileRefreshTask;
    bool _trustedRefreshRequested = false;
    // Grows with every request, so that a running refresh can tell that a newer one came.
    int _trustedRefreshRequestGeneration = 0;
    std::optional<double> _lastTrustedProfileRefreshTimestamp;
    int _reconnectRecoveryGeneration = -1;
};

}  // namespace qv
