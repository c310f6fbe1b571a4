/*
 * Fixes a raid's phase times once and later reads the phase back from them. Schedule writes the
 * start, both ends and a first state; ResolveState compares the ends with the clock, so a record
 * still stored as Preparing becomes active and then cools down without being rewritten.
 */
#include "raid/rules/raid_schedule.h"

#include <cmath>

namespace qv {

int64_t RaidSchedule::SecondsToTicks(double seconds) {
    // 1.5 seconds give 15,000,000 ticks; rounding instead of truncating absorbs floating-point
    // error.
    return static_cast<int64_t>(std::llround(seconds * 10'000'000.0));
}

int64_t RaidSchedule::PrepEndsTicks(const RaidMetaRecord& record, const RaidBossDefinition* boss) {
    if (!boss || boss->testBypassTimers) return 0;
    return record.startedAtUtcTicks + SecondsToTicks(boss->PrepWindowSeconds());
}

RaidState RaidSchedule::ResolveState(const RaidMetaRecord* record, const RaidBossDefinition* boss, int64_t now) {
    if (!record) return RaidState::Idle;
    const auto stored = static_cast<RaidState>(record->state);
    if (boss && boss->testBypassTimers) return stored;
    // A stored Cooldown skips the earlier phases, so a raid ended early cannot turn active again
    // while its old active time still runs.
    if (stored != RaidState::Cooldown) {
        if (!boss) return stored;
        if (now < PrepEndsTicks(*record, boss)) return RaidState::Preparing;
        if (record->activeEndsUtcTicks < 1 || now < record->activeEndsUtcTicks) return RaidState::Active;
    }
    // An end below 1 means that the cooldown has no limit.
    if (record->cooldownEndsUtcTicks < 1 || now < record->cooldownEndsUtcTicks) return RaidState::Cooldown;
    return RaidState::Idle;
}

void RaidSchedule::Schedule(RaidMetaRecord& record, const RaidBossDefinition& boss, int64_t now) {
    record.startedAtUtcTicks = now;
    if (boss.testBypassTimers) {
        record.state = static_cast<int>(RaidState::Active);
        record.activeEndsUtcTicks = record.cooldownEndsUtcTicks = 0;
        return;
    }
    const int64_t activeEnds =
        now + SecondsToTicks(boss.PrepWindowSeconds()) + SecondsToTicks(boss.ActiveWindowSeconds());
    record.state = static_cast<int>(RaidState::Preparing);
    record.activeEndsUtcTicks = activeEnds;
    record.cooldownEndsUtcTicks = activeEnds + SecondsToTicks(boss.CooldownSeconds());
}

}  // namespace qv
