// The raid of a guild of one, kept on the device: the player starts, fights and claims it alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "raid/local_raid_ledger.h"
#include "raid/raid_backend.h"

namespace qv {

// An earlier raid whose earned rewards were not claimed before the next one started.
struct LocalRaidPendingClaim {
    // Built from the start time of the raid, so a raid started at tick 500 gets "local_500".
    std::string entitlementId;
    // One more than the last waiting entry. Numbering returns to 1 once the list has been emptied
    // by a claim.
    int cycle = 0;
    // Full copies, because Start overwrites the stored raid and contribution while a later claim
    // still needs their reward snapshot, damage and claim marks.
    RaidMetaRecord raid;
    RaidContributionRecord contribution;

    QV_RECORD(entitlementId, cycle, raid, contribution)
};

// Each async override hands over to the synchronous method of the same purpose. Raid,
// contribution, ledger and waiting claims live in the preferences store and are read again on each
// call; only the open attempt is held in the object.
class LocalRaidBackend final : public IRaidBackend {
public:
    // The keys name data already saved on devices. Changing one makes the existing record
    // unreachable under the new name.
    static constexpr const char* META_KEY = "raid_local_meta_v1";
    static constexpr const char* CONTRIB_KEY = "raid_local_contrib_v1";
    static constexpr const char* PLAYER_LEDGER_KEY = "raid_local_player_ledger_v2";
    static constexpr const char* NORMAL_DUZEZO_KILLS_KEY = "raid_local_normal_duzezo_kills_v1";
    static constexpr const char* PENDING_CLAIMS_KEY = "raid_local_pending_claims_v1";
    static constexpr int RAID_PARTICIPATION_POLICY_VERSION = 1;

    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override;
    Task<RaidOpResult> StartRaidAsync(std::string raidBossId, RaidDifficulty difficulty,
                                      bool confirmHardStart) override;
    Task<RaidAttemptTicket> BeginAttemptAsync(std::vector<std::string> selectedHeroIds) override;
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damageDealt, std::vector<std::string> heroIdsUsed) override;
    Task<std::vector<std::string>> GetUsedHeroIdsAsync() override;
    Task<RaidClaimResult> ClaimRewardsAsync(const RaidBossDefinition* boss) override;
    Task<RaidOpResult> EndRaidAsync() override;

    RaidStatusView Status();
    RaidOpResult Start(const std::string& raidBossId, RaidDifficulty difficulty, bool confirmHardStart);
    RaidAttemptTicket Begin(const std::vector<std::string>& selectedHeroIds);
    RaidAttemptOutcome Submit(int64_t damageDealt);
    std::vector<std::string> UsedHeroes();
    RaidClaimResult Claim(const RaidBossDefinition* boss);
    RaidOpResult End();

private:
    // A working copy of the stored records for one call. Changes to it are lost unless the record
    // is saved.
    struct Loaded {
        std::optional<RaidMetaRecord> raid;
        std::optional<RaidContributionRecord> contribution;
        LocalRaidPlayerLedger ledger;
        // Stays null when no raid is stored, so users have to test it.
        const RaidBossDefinition* boss = nullptr;
    };
    Loaded Load(int64_t now);
    void FillStatusOfRaid(RaidStatusView& view, Loaded& loaded, int64_t now);
    void FillPendingClaims(RaidStatusView& view);
    RaidAttemptTicket TicketFrom(const Loaded& loaded, int64_t now) const;
    std::optional<std::string> PartyRefusal(const std::vector<std::string>& party,
                                            const std::vector<std::string>& owned,
                                            const std::vector<std::string>& used) const;
    void KeepUnclaimedRewards(const Loaded& loaded);
    void RecordKill(RaidMetaRecord& raid, RaidAttemptOutcome& outcome);

    // Held in memory only. After a restart it is empty and Submit refuses, although the heroes and
    // the attempt recorded by Begin remain spent. Starting a raid, beginning another attempt or
    // submitting replaces or clears it.
    std::string _activeAttemptTicket;
    // Belongs to the ticket above and is set and cleared together with it.
    int64_t _activeAttemptDamageCap = 0;
};

}  // namespace qv
