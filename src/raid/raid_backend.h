// The contract behind every guild raid operation.
#pragma once

#include <string>
#include <vector>

#include "battle/rules/fight_replay.h"
#include "engine/async/task.h"
#include "raid/rules/raid_records.h"

namespace qv {

class IRaidBackend {
public:
    virtual ~IRaidBackend() = default;

    // Null when no status can be had.
    virtual Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() = 0;
    virtual Task<RaidOpResult> StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty,
                                              bool confirmHardStart) = 0;
    virtual Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string> selectedHeroIds) = 0;
    virtual Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damageDealt, std::vector<std::string> heroIdsUsed) = 0;
    virtual Task<std::vector<std::string>> GetUsedHeroIdsAsync() = 0;
    // The boss gives the offline backend its reward tables; null means the raid's own.
    virtual Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition* boss) = 0;
    virtual Task<RaidOpResult> EndRaidAsync() = 0;
};

// The further operations of a backend that journals its attempts.
class IRaidSubmissionRecoveryBackend {
public:
    virtual ~IRaidSubmissionRecoveryBackend() = default;

    virtual bool HasPendingAttemptSubmission() const = 0;
    virtual bool HasQuarantinedAttemptSubmission() const = 0;
    // `fightLog` holds the attempt's commands, which the service plays again to decide the damage.
    virtual bool StageAttemptSubmission(const std::string& attemptTicket, int64_t damageDealt,
                                        const std::vector<std::string>& heroIdsUsed, const FightLog& fightLog = {}) = 0;
    virtual void AcknowledgeAttemptBegin(const std::string& attemptTicket) = 0;
    virtual bool ReleaseQuarantinedAttemptForRetry() = 0;
    virtual Task<RaidAttemptOutcome> SubmitAttemptAsync(std::string attemptTicket, int64_t damageDealt,
                                                        std::vector<std::string> heroIdsUsed) = 0;
    // Null when there is nothing to recover.
    virtual Task<std::shared_ptr<RaidAttemptOutcome>> RecoverPendingAttemptAsync(std::string recoveryOrigin) = 0;
};

}  // namespace qv
