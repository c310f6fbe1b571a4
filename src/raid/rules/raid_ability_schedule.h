// When a raid boss's abilities fire and warn, and what a phase does to the boss's stats. Turns are the boss's own,
// counted from 1 within the phase.
#pragma once

#include <string>

#include "raid/raid_boss_definition.h"

namespace qv::RaidAbilitySchedule {

// The most boss turns ahead that a countdown looks.
inline constexpr int kLookAheadTurns = 40;

int Period(const RaidAbility& ability);
bool FiresOn(const RaidAbility& ability, int phaseTurn);
// True when the ability's warning is due on this phase turn: it fires telegraphLeadTurns later.
bool WarnsOn(const RaidAbility& ability, int phaseTurn);
// The boss turns until the ability fires, counted from the boss's next turn (0: on that turn); -1 when it does not
// fire within the look-ahead.
int TurnsUntilFire(const RaidAbility& ability, int phaseTurnsTaken);

struct BossStats {
    int attack = 1;
    int defense = 0;
    int speed = 1;
};
// Always from the difficulty's base stats, never from the current ones.
BossStats StatsForPhase(const RaidBossDefinition& boss, const RaidPhase& phase, RaidDifficulty difficulty);

// The hit that each hero takes from a Cinderburst.
int CinderburstDamage(const RaidAbility& ability, int bossAttack);
// A Devour that nobody broke: the hero's own defence and ten times its health, so that it falls whatever shields it.
int UncounteredDevourDamage(int heroDefense, int heroMaxHp);
float EmpowerMagnitude(const RaidAbility& ability);
int StatusTurns(const RaidAbility& ability);

// The boss's named action in the balance log.
std::string CastName(RaidMechanic mechanic, bool countered);

}  // namespace qv::RaidAbilitySchedule
