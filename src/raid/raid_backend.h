// The contract behind every guild raid operation.
#pragma once

#include <vector>

#include "engine/async/task.h"
#include "raid/raid_records.h"

namespace qv {

class IRaidBackend {
public:
    virtual ~IRaidBackend() = default;

    virtual Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string> selectedHeroIds) = 0;
    virtual Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damageDealt, std::vector<std::string> heroIdsUsed) = 0;
    virtual Task<std::vector<std::string>> GetUsedHeroIdsAsync() = 0;
};

// The further operations of a backend that journals its attempts.
class IRaidSubmissionRecoveryBackend {
public:
    virtual ~IRaidSubmissionRecoveryBackend() = default;

    virtual bool StageAttemptSubmission(const std::string& attemptTicket, int64_t damageDealt,
                                        const std::vector<std::string>& heroIdsUsed) = 0;
    virtual Task<RaidAttemptOutcome> SubmitAttemptAsync(std::string attemptTicket, int64_t damageDealt,
                                                        std::vector<std::string> heroIdsUsed) = 0;
};

}  // namespace qv
