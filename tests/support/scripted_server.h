// A scripted backend that also plays the server client's own part: trusted snapshots and the battle outbox.
#pragma once

#include "backend/server_session.h"
#include "core/records/battle_records.h"
#include "support/scripted_backend.h"

namespace qv::test {

// The test sets the public fields directly and the overrides read them at the time of the call, so
// a change shows at once. The fetches and the economy recovery go through the two scripted
// operations instead.
class ScriptedServer : public ScriptedBackend, public IServerSession {
public:
    // Economy recovery has an answer from the start, so a test that is not about recovery need not
    // script one.
    ScriptedServer() { economyRecovery.Answer({.success = true, .authoritativeIdle = true}); }

    ScriptedOperation<std::shared_ptr<TrustedProfileSnapshot>> snapshots;
    ScriptedOperation<ServerEconomyRecoveryStatus> economyRecovery;
    // Recovery answers it, and so empties the outbox.
    std::optional<BattleResult> pendingBattle;
    int64_t accountGeneration = 0;
    bool freshBootstrapPending = false;
    bool ladderResultPending = false;
    std::string battleStartErrorCode;
    int nameClaims = 0;
    int abandonedBattles = 0;

    int64_t AccountGeneration() const override { return accountGeneration; }
    // A caller that kept the earlier number can tell by comparing that its account context is out
    // of date.
    void InvalidateAccountContextForRestart() override { ++accountGeneration; }
    bool IsFreshAccountBootstrapPending() const override { return freshBootstrapPending; }
    void CompleteFreshAccountBootstrap(const std::string&, int64_t) override { freshBootstrapPending = false; }
    Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshot() override { return snapshots.Call(); }
    // Both fetches go to the same script and the argument is ignored, so the script cannot tell a
    // boot fetch from an ordinary one.
    Task<std::shared_ptr<TrustedProfileSnapshot>> FetchTrustedProfileSnapshotForBoot(int) override {
        return snapshots.Call();
    }
    Task<ServerEconomyRecoveryStatus> RecoverPendingServerEconomyStatusAsync() override {
        return economyRecovery.Call();
    }
    std::string LastBattleStartErrorCode() const override { return battleStartErrorCode; }
    bool HasPendingLadderResultForCurrentAccount() const override { return ladderResultPending; }
    bool HasPendingBattleResult() const override { return pendingBattle.has_value(); }
    // The exchange empties the outbox in the call itself, not when the task is awaited:
    // HasPendingBattleResult is false right after, and a second call answers nullopt.
    Task<std::optional<BattleResult>> RecoverPendingBattleResult() override {
        return FromResult(std::exchange(pendingBattle, std::nullopt));
    }
    Task<> SettleAbandonedBattle() override {
        ++abandonedBattles;
        return CompletedTask();
    }
    Task<> ClaimInitialDisplayNameAfterBootAsync(std::shared_ptr<PlayerProfile>) override {
        ++nameClaims;
        return CompletedTask();
    }
};

}  // namespace qv::test
