// Turns one frozen team of a match ticket into battle units, once it has proved that this build's hero definitions
// give the same team power as the one that was frozen.
#pragma once

#include <string>
#include <vector>

#include "battle/rules/battle_types.h"
#include "core/definitions/owned_hero.h"

namespace qv {

struct ArenaTeamCombatSnapshot;

// Lets telemetry describe a refused team without sending it. Whatever was not reached stays empty.
struct ArenaTeamBuildDiagnostics {
    int ExpectedPower = 0;
    int ComputedPower = 0;
    bool PowerMismatch = false;
    std::string OrderedHeroHash;
    std::string FrozenBuildHash;
    std::string LocalKitHash;
    std::string SnapshotHash;
};

// False when the team was refused: there are no units then, and `error` says why.
struct ArenaTeamBuild {
    BattleUnits units;
    std::vector<OwnedHero> telemetryHeroes;
    ArenaTeamBuildDiagnostics diagnostics;
    std::string error;

    explicit operator bool() const { return error.empty(); }
};

class ArenaCombatTeamFactory {
public:
    // The player's side takes the attacker, the other side the defender.
    static ArenaTeamBuild TryBuildTeam(const ArenaTeamCombatSnapshot& snapshot, bool isPlayer);

    static std::string HashOrderedHeroes(const ArenaTeamCombatSnapshot& snapshot);
    static std::string HashFrozenBuild(const ArenaTeamCombatSnapshot& snapshot);
    static std::string HashLocalKits(const std::vector<const HeroData*>& definitions);
};

}  // namespace qv
