// A raid backend that answers every call at once: the status it holds, and empty results otherwise. A test derives
// from it and overrides the calls it scripts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "raid/raid_backend.h"

namespace qv::test {

struct NeutralRaidBackend : IRaidBackend {
    RaidStatusView status;

    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override {
        return FromResult(std::make_shared<RaidStatusView>(status));
    }
    Task<RaidOpResult> StartRaidAsync(std::string, RaidDifficulty, bool) override { return FromResult(RaidOpResult{}); }
    Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string>) override {
        return FromResult(RaidAttemptTicket{});
    }
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t, std::vector<std::string>) override {
        return FromResult(RaidAttemptOutcome{});
    }
    Task<std::vector<std::string>> GetUsedHeroIdsAsync() override { return FromResult(std::vector<std::string>{}); }
    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition*) override {
        return FromResult(RaidClaimResult{});
    }
    Task<RaidOpResult> EndRaidAsync() override { return FromResult(RaidOpResult{}); }
};

}  // namespace qv::test
