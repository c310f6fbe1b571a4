/*
 * Fills one fresh raid record: the figures derived from boss, tier and member count first, then
 * the cap policy, and last the reward snapshot and the schedule, which write into the same record.
 */
#include "raid/rules/raid_start_rules.h"

#include <algorithm>

#include "raid/raid_boss_definition.h"
#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "raid/rules/raid_schedule.h"

namespace qv::RaidStartRules {

RaidMetaRecord NewRaid(const Start& start) {
    // start.boss must not be null: the pool, experience, caps, rewards and schedule all draw on
    // it.
    const RaidBossDefinition& boss = *start.boss;
    RaidMetaRecord raid{.raidBossId = boss.raidId,
                        .difficultyTier = start.tier,
                        .raidTierContractVersion = RaidDifficultyContract::Version,
                        .raidTierCombatRevision = RaidDifficultyContract::HardCombatRevision,
                        .startedByName = start.startedByName,
                        .maxPoolHP = RaidAttemptRules::PoolFor(boss, start.tier, start.memberCount),
                        .guildXpReward = boss.GuildXpFor(start.tier),
                        .personalDamageCapSnapshot = std::max<int64_t>(1, boss.PersonalCycleDamageCapFor(start.tier))};
    raid.capPolicyVersion = 1;
    raid.capPolicySource = start.capPolicySource;
    // Never below 1: a boss figure of 0 or less is stored as 1, as with the personal cap above.
    raid.hardAttemptCap = std::max<int64_t>(1, boss.AttemptDamageCapFor(start.tier));
    raid.dynamicCapFloor = RaidAttemptRules::DYNAMIC_CAP_FLOOR;
    raid.trustedPowerMultiplier = RaidAttemptRules::DYNAMIC_CAP_MULTIPLIER;
    // Needs the tier already in the record, since the snapshot is built for it.
    RaidRewards::BuildSnapshot(raid, boss, start.guildGoldBonusPercent);
    RaidSchedule::Schedule(raid, boss, start.now);
    return raid;
}

}  // namespace qv::RaidStartRules
