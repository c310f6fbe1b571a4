// The online game's raid backend: every decision is the service's (pool, caps, tickets, rewards). It reads the
// service's answers into the raid's records, drops an answer that arrives for an account that is no longer signed in,
// takes a reward snapshot only when it is consistent, and keeps three small journals in the preference store, so that
// a begun attempt, a fought attempt's damage and a claim all survive a kill.
//
// Spread over files by concern: this one's .cpp (the account scope, the call and start, end and used heroes),
// _status, _claims, _begin and _submit (the attempt journals and their recovery).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/log.h"
#include "base/record.h"
#include "battle/rules/fight_replay.h"
#include "raid/raid_backend.h"
#include "raid/server/raid_cloud_records.h"

namespace qv {

class IBackendService;

class TrustedPlayFabRaidBackend final : public IRaidBackend,
                                        public IRaidSubmissionRecoveryBackend,
                                        public std::enable_shared_from_this<TrustedPlayFabRaidBackend> {
public:
    static constexpr int CloudTimeoutSeconds = 15;
    static constexpr int RaidTierContractVersion = 1;
    static constexpr const char* RaidTierCombatRevision = "duzezo-hard-combat-v1";
    static constexpr int PendingBeginSchemaVersion = 2;
    static constexpr const char* PendingAttemptPrefsPrefix = "raid_attempt_submit_v4_";
    static constexpr const char* PendingBeginPrefsPrefix = "raid_attempt_begin_v4_";
    static constexpr const char* ClaimRequestPrefsPrefix = "raid_claim_request_v4_";

    // The account that an operation was started for.
    struct AccountScope {
        std::string playerId;
        std::string ownerHash;
        int64_t generation = 0;
        std::string attemptPrefsKey;
        std::string beginPrefsKey;
        std::string claimPrefsKey;
    };

    // The party reserved for an attempt, and the ticket once the service gave it.
    struct PendingBeginIntent {
        int schemaVersion = PendingBeginSchemaVersion;
        std::string ownerHash;
        std::vector<std::string> heroIds;
        int raidTierContractVersion = RaidTierContractVersion;
        std::string raidTierCombatRevision = RaidTierCombatRevision;
        int difficultyTier = 0;
        std::string resolvedTicket;
        int64_t stagedUtcTicks = 0;

        QV_RECORD(schemaVersion, ownerHash, heroIds, raidTierContractVersion, raidTierCombatRevision, difficultyTier,
                  resolvedTicket, stagedUtcTicks)
    };

    // A fought attempt's damage, kept until the service has decided on it.
    struct PendingAttemptSubmission {
        int schemaVersion = 1;
        std::string ownerHash;
        std::string ticket;
        int64_t damageDealt = 0;
        std::vector<std::string> heroIdsUsed;
        int64_t stagedUtcTicks = 0;
        int submitAttempts = 0;
        bool quarantined = false;
        std::string quarantineError;
        // The commands of the fight, which the service plays again to decide the damage.
        FightLog fightLog;

        QV_RECORD(schemaVersion, ownerHash, ticket, damageDealt, heroIdsUsed, stagedUtcTicks, submitAttempts,
                  quarantined, quarantineError, fightLog)
    };

    // The client to scope operations by; without one, the service root's.
    explicit TrustedPlayFabRaidBackend(std::shared_ptr<IBackendService> accountBackend = nullptr);

    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override;
    Task<RaidOpResult> StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty,
                                      bool confirmHardStart) override;
    Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string> selectedHeroIds) override;
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damageDealt, std::vector<std::string> heroIdsUsed) override;
    Task<std::vector<std::string>> GetUsedHeroIdsAsync() override;
    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition* boss) override;
    Task<RaidOpResult> EndRaidAsync() override;

    bool HasPendingAttemptSubmission() const override;
    bool HasQuarantinedAttemptSubmission() const override;
    bool StageAttemptSubmission(const std::string& attemptTicket, int64_t damageDealt,
                                const std::vector<std::string>& heroIdsUsed, const FightLog& fightLog = {}) override;
    void AcknowledgeAttemptBegin(const std::string& attemptTicket) override;
    bool ReleaseQuarantinedAttemptForRetry() override;
    Task<RaidAttemptOutcome> SubmitAttemptAsync(std::string attemptTicket, int64_t damageDealt,
                                                std::vector<std::string> heroIdsUsed) override;
    Task<std::shared_ptr<RaidAttemptOutcome>> RecoverPendingAttemptAsync(std::string recoveryOrigin) override;

    // "sha256:" and 64 hexadecimal digits; empty for an empty id.
    static std::string OwnerHash(std::string_view playerId);
    static std::string TicketKey(std::string_view ticket);
    // The status view of an answer; `myPlayerId` and `myName` stand for the player in their own contribution.
    static std::shared_ptr<RaidStatusView> BuildStatusView(const RaidCloud::StatusResult& answer,
                                                           const std::string& myPlayerId, const std::string& myName);
    // Fills the view's reward fields from the answer's snapshot, all or nothing.
    static bool TryApplyRewardSnapshot(RaidStatusView& view, const RaidCloud::StatusResult& answer);

    // A failed submission's outcome.
    static RaidAttemptOutcome NewFailure(const std::string& ticket, std::string errorCode, std::string message,
                                         RaidSubmitFailureDisposition disposition, int retryAfterMs = 0,
                                         std::string origin = {}, int submitAttempts = 0);

    std::optional<AccountScope> CaptureAccountScope() const;
    bool IsAccountScopeCurrent(const AccountScope& scope) const;

    // A refusal for the participation cadence, at most once every six hours a player.
    static void TrackParticipationCadenceBlocked(const std::string& source, int policyVersion, double nextEligibleMs);

private:
    // The function's result object, or nothing when no usable answer came in time.
    Task<std::optional<Json>> CallAsync(std::string functionName, Json request);
    template <class T>
    static std::optional<T> Read(const std::string& functionName, const std::optional<Json>& answer) {
        if (!answer) return std::nullopt;
        std::string error;
        std::optional<T> record = FromJson<T>(*answer, &error);
        if (!record) Log::Warning("[RaidV4] {} response parse failed: {}", functionName, error);
        return record;
    }
    std::shared_ptr<IBackendService> Client() const;

    // Claims.
    std::optional<std::string> ClaimRequestId(const AccountScope& scope);
    static void DeleteClaimRequestId(const AccountScope& scope, const std::string& requestId);
    void ForgetEntitlement(const std::string& ownerHash);
    RaidClaimResult ApplyClaim(const AccountScope& scope, const RaidCloud::ClaimResult& answer,
                               const RaidBossDefinition* boss);

    // The begin journal.
    std::optional<PendingBeginIntent> LoadPendingBeginIntent(const AccountScope& scope) const;
    bool SavePendingBeginIntent(const AccountScope& scope, const PendingBeginIntent& record) const;
    void ClearPendingBeginIntent(const AccountScope& scope, const std::string& expectedTicket) const;
    Task<RaidAttemptTicket> BeginWithScope(AccountScope scope, std::vector<std::string> party);
    struct BeginCall {
        std::optional<RaidCloud::BeginResult> answer;  // none when no answer came
        bool accountChanged = false;
    };
    Task<BeginCall> CallBeginAsync(AccountScope scope, PendingBeginIntent record);
    RaidAttemptTicket RefusedTicket(const AccountScope& scope, const RaidCloud::BeginResult& answer);
    RaidAttemptTicket AuthorizedTicket(const RaidCloud::BeginResult& answer) const;

    // The submission journal.
    std::optional<PendingAttemptSubmission> LoadPendingAttemptSubmission(const AccountScope& scope) const;
    bool SavePendingAttemptSubmission(const AccountScope& scope, const PendingAttemptSubmission& record) const;
    void ClearPendingAttemptSubmission(const AccountScope& scope, const std::string& ticket) const;
    static std::optional<PendingAttemptSubmission> BuildPendingAttempt(const std::string& ownerHash,
                                                                       const std::string& ticket, int64_t damage,
                                                                       const std::vector<std::string>& heroes,
                                                                       const FightLog& fightLog = {});
    Task<RaidAttemptOutcome> SubmitAttemptWithOriginAsync(std::string ticket, int64_t damage,
                                                          std::vector<std::string> heroes, std::string origin);
    Task<RaidAttemptOutcome> SubmitPendingAttemptCoalesced(AccountScope scope, PendingAttemptSubmission record,
                                                           std::string origin);
    Task<RaidAttemptOutcome> SubmitPendingAttemptAndReleaseAsync(AccountScope scope, PendingAttemptSubmission record,
                                                                 std::string origin);
    Task<RaidAttemptOutcome> SubmitPendingAttemptAsync(AccountScope scope, PendingAttemptSubmission record,
                                                       std::string origin);
    Task<std::shared_ptr<RaidAttemptOutcome>> RecoverBeginAsync(AccountScope scope, PendingBeginIntent record);
    RaidAttemptOutcome AcceptedOutcome(const RaidCloud::AttemptResult& answer, const PendingAttemptSubmission& record,
                                       const std::string& origin) const;
    RaidAttemptOutcome RefusedOutcome(const AccountScope& scope, PendingAttemptSubmission record,
                                      const RaidCloud::AttemptResult& answer, const std::string& origin);

    std::shared_ptr<IBackendService> _accountBackend;
    std::string _nextPendingEntitlementId;
    std::string _nextPendingEntitlementOwnerHash;
    Task<RaidAttemptOutcome> _activeAttemptSubmission;
    std::string _activeAttemptTicket;
    std::string _activeAttemptOwnerHash;
    int64_t _activeAttemptOwnerGeneration = 0;

    // The earliest moment at which a player's participation cadence event is sent again.
    static std::map<std::string, int64_t>& ParticipationCadenceTelemetryAfterUtcTicks();
};

}  // namespace qv
