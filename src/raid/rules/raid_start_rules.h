// The terms that a raid fixes when it starts, the same on the device and on the service: its boss and tier, the pool
// for the guild's members, the guild's experience, the damage cap policy, the rewards and the schedule.
#pragma once

#include <cstdint>
#include <string>

#include "raid/rules/raid_records.h"

namespace qv::RaidStartRules {

struct Start {
    const RaidBossDefinition* boss;
    RaidDifficulty tier = RaidDifficulty::Normal;
    int memberCount = 1;
    std::string startedByName;
    std::string capPolicySource;  // who fixed the policy: "service-raid-snapshot"
    int guildGoldBonusPercent = 0;
    int64_t now = 0;
};

RaidMetaRecord NewRaid(const Start& start);

}  // namespace qv::RaidStartRules
