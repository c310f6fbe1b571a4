// The damage cap policy and the participation terms, read the same way from the status, a begin and an attempt.
#pragma once

#include <algorithm>

#include "raid/server/raid_cloud_records.h"
#include "raid/server/raid_server_contract.h"

namespace qv::RaidCloud {

// Negative figures read as none; a cap of its own, else the snapshot's.
template <class View>
void ReadCaps(const CappedResult& a, View& v) {
    v.capPolicyVersion = std::max(0, a.capPolicyVersion);
    v.capPolicySource = a.capPolicySource;
    v.hardAttemptCap = std::max<int64_t>(0, a.hardAttemptCap);
    v.dynamicCapFloor = std::max<int64_t>(0, a.dynamicCapFloor);
    v.trustedPowerMultiplier = std::max(0.0, a.trustedPowerMultiplier);
    v.personalDamageCap =
        std::max<int64_t>(0, a.personalDamageCap >= 1 ? a.personalDamageCap : a.personalDamageCapSnapshot);
    v.personalDamageRemaining = std::max<int64_t>(0, a.personalDamageRemaining);
}

template <class View>
void ReadCapsAndParticipation(const CappedResult& a, View& v) {
    ReadCaps(a, v);
    v.raidParticipationPolicyVersion = std::max(0, a.raidParticipationPolicyVersion);
    v.raidParticipationEligible = v.raidParticipationPolicyVersion < 1 || a.raidParticipationEligible;
    v.raidParticipationBoundToCurrentCycle = a.raidParticipationBoundToCurrentCycle;
    v.nextRaidEligibleAtUtcTicks = RaidServerContract::MsToTicks(a.nextRaidEligibleAtUtc);
}

}  // namespace qv::RaidCloud
