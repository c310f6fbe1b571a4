// The first raid client: it called the raid functions directly with the player's guild id, decided leadership on the
// device from the guild's roster, sent the whole raid configuration with a start, and paid claims on the device. It
// has no attempt tickets, no journals and no time limit, and nothing installs it; the service's raid functions answer
// its shapes still.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/record.h"
#include "engine/async/task.h"
#include "raid/rules/raid_records.h"
#include "raid/server/raid_cloud_records.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::legacy {

class PlayFabRaidBackend : public std::enable_shared_from_this<PlayFabRaidBackend> {
public:
    // The answers, as the functions gave them then.
    using CloudContribution = RaidCloud::CloudContribution;
    struct StatusResult {
        bool ok = false;
        int state = 0;
        std::string raidBossId;
        int difficultyTier = 0;
        int64_t maxPoolHP = 0;
        int64_t remainingHP = 0;
        int64_t totalDamage = 0;
        std::string startedByName;
        std::string startedByPlayerId;
        double startedAtUtc = 0;
        double prepEndsUtc = 0;
        double activeEndsUtc = 0;
        double cooldownEndsUtc = 0;
        std::vector<CloudContribution> contributions;
        int64_t myTotalDamage = 0;
        int myAttempts = 0;
        int myTiersClaimed = 0;
        bool myKillBonusClaimed = false;
        std::vector<std::string> myHeroIdsUsed;
        QV_RECORD(ok, state, raidBossId, difficultyTier, maxPoolHP, remainingHP, totalDamage, startedByName,
                  startedByPlayerId, startedAtUtc, prepEndsUtc, activeEndsUtc, cooldownEndsUtc, contributions,
                  myTotalDamage, myAttempts, myTiersClaimed, myKillBonusClaimed, myHeroIdsUsed)
    };
    struct StartResult {
        bool ok = false;
        std::string error;
        int state = 0;
        QV_RECORD(ok, error, state)
    };
    using EndResult = StartResult;
    struct AttemptResult {
        bool ok = false;
        std::string error;
        int64_t acceptedDamage = 0;
        int64_t newPersonalTotal = 0;
        int64_t remainingHP = 0;
        bool bossDefeated = false;
        int64_t guildXpAwarded = 0;
        QV_RECORD(ok, error, acceptedDamage, newPersonalTotal, remainingHP, bossDefeated, guildXpAwarded)
    };
    struct ClaimResult {
        bool ok = false;
        int gold = 0;
        int epic = 0;
        int leg = 0;
        int duzoror = 0;
        int tiersClaimed = 0;
        bool killBonus = false;
        QV_RECORD(ok, gold, epic, leg, duzoror, tiersClaimed, killBonus)
    };

    Task<RaidStatusView> GetStatusAsync();
    Task<std::vector<std::string>> GetUsedHeroIdsAsync();
    Task<RaidOpResult> StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty);
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damageDealt, std::vector<std::string> heroIdsUsed);
    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition* boss);
    Task<RaidOpResult> EndRaidAsync();

    // What a start sends: the raid's whole configuration, as the device has it.
    static Json StartRequest(const std::string& guildId, const std::string& startedByName,
                             const RaidBossDefinition& boss, RaidDifficulty difficulty);
    static std::string BuildSummary(int gold, int epic, int legendary, int duzoror);
    static int SumShards(const std::vector<RaidItemReward>& items, ItemCategory category);
    // The signed-in player's id.
    static std::string MyId();

private:
    Task<bool> IsLeaderAsync(std::shared_ptr<PlayerProfile> profile);
    // No result for a failed call or an answer that does not read as T.
    template <class T>
    Task<std::optional<T>> CallCloudAsync(std::string functionName, Json args);
    Task<std::optional<StatusResult>> Status(std::string guildId);
    static RaidOpResult MapStartError(const std::string& error);
};

}  // namespace qv::legacy
