// What only the server client can do, beside the operations of IBackendService.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/async/task.h"

namespace qv {

struct BattleResult;
struct PlayerProfile;
struct TrustedProfileSnapshot;

// How far the server got with the economy work that it still had pending for the account.
struct ServerEconomyRecoveryStatus {
    bool success = false;
    bool anyCommitted = false;
    bool authoritativeIdle = false;
    bool morePending = false;
    int passes = 0;
    int retryAfterMs = 0;
    std::string flow;
    std::string errorCode;
};

class IServerSession {
public:
    virtual ~IServerSession() = default;

    // Grows whenever the client leaves an account.
    virtual int64_t AccountGeneration() const = 0;
    // Counts as signed out from now on, so that the requests in flight answer "account_changed".
    virtual void InvalidateAccountContextForRestart() = 0;

    // The account was made on this device and its first start-up never finished.
    virtual bool IsFreshAccountBootstrapPending() const = 0;
    virtual void CompleteFreshAccountBootstrap(const std::string& playerId, int64_t accountGeneration) = 0;

    virtual Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshot() = 0;
    virtual Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshotForBoot(int budgetMs) = 0;
    virtual Task<ServerEconomyRecoveryStatus> RecoverPendingServerEconomyStatusAsync() = 0;
    // Why the server refused the last battle start; empty when it did not.
    virtual std::string LastBattleStartErrorCode() const { return {}; }
    virtual std::string LastBattleStartErrorMessage() const { return {}; }
    virtual bool HasPendingLadderResultForCurrentAccount() const = 0;
    virtual bool HasPendingBattleResult() const = 0;
    // Settles the approved battle that the player gave up as a defeat, so that the next start is not refused for it.
    virtual Task<> SettleAbandonedBattle() = 0;
    // Sends the journalled submission again, with the ticket it first had.
    virtual Task<std::optional<BattleResult>> RecoverPendingBattleResult() = 0;
    virtual Task<> ClaimInitialDisplayNameAfterBootAsync(std::shared_ptr<PlayerProfile> profile) = 0;
};

}  // namespace qv
