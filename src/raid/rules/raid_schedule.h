// A raid's phase, read from the times fixed at its start.
#pragma once

#include <cstdint>

#include "raid/rules/raid_records.h"

namespace qv::RaidSchedule {

int64_t SecondsToTicks(double seconds);
int64_t PrepEndsTicks(const RaidMetaRecord& record, const RaidBossDefinition* boss);
RaidState ResolveState(const RaidMetaRecord* record, const RaidBossDefinition* boss, int64_t now);
// Preparing, then active, then cooling down from `now`; a timer-bypassing boss is active at once and for ever.
void Schedule(RaidMetaRecord& record, const RaidBossDefinition& boss, int64_t now);

}  // namespace qv::RaidSchedule
