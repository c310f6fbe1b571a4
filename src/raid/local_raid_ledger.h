// The offline raid's record of hero locks and the participation window that binds a player to one raid cycle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/record.h"

namespace qv {

struct RaidMetaRecord;

struct LocalRaidHeroLock {
    std::string heroName;
    std::string ticket;
    std::string guildId;
    int64_t cycleId = 0;
    int64_t lockedUtcTicks = 0;
    int64_t expiresUtcTicks = 0;

    QV_RECORD(heroName, ticket, guildId, cycleId, lockedUtcTicks, expiresUtcTicks)
};

struct LocalRaidParticipationWindow {
    int policyVersion = 1;
    std::string guildId;
    int64_t cycleId = 0;
    int64_t firstUsedUtcTicks = 0;
    int64_t expiresUtcTicks = 0;

    QV_RECORD(policyVersion, guildId, cycleId, firstUsedUtcTicks, expiresUtcTicks)
};

struct LocalRaidParticipationEligibility {
    bool eligible = true;
    bool boundToCurrentCycle = false;
    int64_t nextEligibleUtcTicks = 0;
};

struct LocalRaidPlayerLedger {
    int version = 1;
    std::vector<LocalRaidHeroLock> heroLocks;
    std::optional<LocalRaidParticipationWindow> participationWindow;

    QV_RECORD(version, heroLocks, participationWindow)

    static constexpr const char* LOCAL_GUILD_ID = "local-guild";
    static constexpr int64_t HERO_LOCK_WINDOW_TICKS = 864'000'000'000;
    static constexpr int64_t RAID_PARTICIPATION_CADENCE_TICKS = 2'592'000'000'000;

    // Drops expired and broken locks and windows; true when anything changed.
    bool Normalize(int64_t now);
    LocalRaidParticipationEligibility EligibilityAt(const RaidMetaRecord* raid, int64_t now) const;
    // Binds the window and locks the party; throws when the inputs or the cadence do not allow it.
    void Reserve(const RaidMetaRecord& raid, const std::vector<std::string>& party, const std::string& ticket,
                 int64_t now);
};

}  // namespace qv
