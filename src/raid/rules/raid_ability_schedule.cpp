/*
 * Works out boss ability timing and strength as pure functions of the definitions and turn numbers
 * passed in. FiresOn holds the timing rule, and both the warning and the countdown ask it, so the
 * three cannot disagree. The strength functions put a lower bound on configured values, so a zero
 * in the data still gives a usable number.
 */
#include "raid/rules/raid_ability_schedule.h"

#include <algorithm>

#include "base/math.h"

namespace qv::RaidAbilitySchedule {
namespace {

int Round(float product) { return RoundToInt(product); }

}  // namespace

int Period(const RaidAbility& ability) { return std::max(1, ability.triggerEveryNTurns); }

// With an offset of 3 and a period of 4 the ability fires on turns 3, 7 and 11. The first test
// keeps earlier turns from matching through a negative remainder.
bool FiresOn(const RaidAbility& ability, int phaseTurn) {
    return phaseTurn >= ability.firstTurnOffset && (phaseTurn - ability.firstTurnOffset) % Period(ability) == 0;
}

bool WarnsOn(const RaidAbility& ability, int phaseTurn) {
    return !ability.telegraphText.empty() && ability.telegraphLeadTurns >= 1 &&
           FiresOn(ability, phaseTurn + ability.telegraphLeadTurns);
}

// With one turn taken and a first firing on turn 3, the search starts at turn 2 and returns 1. It
// tries 0 to 39 turns ahead.
int TurnsUntilFire(const RaidAbility& ability, int phaseTurnsTaken) {
    const int next = std::max(0, phaseTurnsTaken) + 1;
    for (int ahead = 0; ahead < kLookAheadTurns; ++ahead) {
        if (FiresOn(ability, next + ahead)) return ahead;
    }
    return -1;
}

// The multiplier is held to at least 0.01 before rounding and the result is bounded after it,
// because a small base can still round to 0. Only defence may be 0.
BossStats StatsForPhase(const RaidBossDefinition& boss, const RaidPhase& phase, RaidDifficulty difficulty) {
    const auto scaled = [](float multiplier, int base) {
        return Round(std::max(0.01f, multiplier) * static_cast<float>(base));
    };
    return {.attack = std::max(1, scaled(phase.attackMultiplier, boss.AttackFor(difficulty))),
            .defense = std::max(0, scaled(phase.defenseMultiplier, boss.DefenseFor(difficulty))),
            .speed = std::max(1, scaled(phase.speedMultiplier, boss.SpeedFor(difficulty)))};
}

int CinderburstDamage(const RaidAbility& ability, int bossAttack) {
    return std::max(1, Round(std::max(0.1f, ability.magnitude) * static_cast<float>(bossAttack)));
}

// Defence 300 and health 5000 give 50300. The saturating arithmetic keeps very large health from
// overflowing int.
int UncounteredDevourDamage(int heroDefense, int heroMaxHp) {
    return SaturatingAdd(heroDefense, SaturatingMultiply(10, heroMaxHp));
}

float EmpowerMagnitude(const RaidAbility& ability) { return std::max(0.05f, ability.magnitude); }

int StatusTurns(const RaidAbility& ability) { return std::max(1, ability.durationTurns); }

std::string CastName(RaidMechanic mechanic, bool countered) {
    if (mechanic == RaidMechanic::InfernalExecution)
        return countered ? "Raid:ExecutionCountered" : "Raid:ExecutionUncountered";
    return "Raid:" + ToString(mechanic);
}

}  // namespace qv::RaidAbilitySchedule
