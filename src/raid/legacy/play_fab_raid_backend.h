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
#include "engine/async/task.h"
#include "raid/rules/raid_records.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::legacy {

class PlayFabRaidBackend : public std::enable_shared_from_this<PlayFabRaidBackend> {
public:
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

private:
    Task<bool> IsLeaderAsync(std::shared_ptr<PlayerProfile> profile);
    Task<std::optional<Json>> CallCloudAsync(std::string functionName, Json args);
    Task<std::optional<Json>> Status(std::string guildId);
};

}  // namespace qv::legacy
