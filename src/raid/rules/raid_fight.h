// A raid's rules inside a fight, with no window: the boss's hit points are the guild's pool, its phases follow the
// pool down, its abilities fire on the boss's turns, a hero may answer its Devour in the execution window, and the
// attempt ends on a fall, a wipe, the turn limit or a retreat. It never clips damage: whoever settles the attempt
// applies the caps. The battle scene's controller and a fight played again both run it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/enum.h"
#include "base/event.h"
#include "base/lifetime.h"
#include "battle/rules/battle_types.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_difficulty.h"
#include "raid/rules/raid_execution_window.h"

namespace qv {

class Fight;

QV_ENUM(RaidEndReason, TurnLimit, TeamWipe, BossDefeated, Retreat);

// The boss of an attempt, its hit points the pool's: `reportedMaxPoolHp` and `remainingPoolHp` as the attempt's
// authorization gave them (a maximum below 1 reads as the tier's own).
BattleUnitPtr BuildRaidBoss(const RaidBossDefinition& raid, RaidDifficulty difficulty, int64_t reportedMaxPoolHp,
                            int64_t remainingPoolHp);

// How the boss's abilities went.
struct RaidAbilityCounts {
    int executionCountered = 0;
    int executionUncountered = 0;
    int healBlockCasts = 0;
    int enrageAoeCasts = 0;
    int attackUpCasts = 0;
    int cleanseCasts = 0;
};

class RaidFight : public Lifetime {
public:
    // Once the fight has started against `boss`. `maxPoolHp` below 1 reads as the tier's own.
    RaidFight(Fight& fight, const RaidBossDefinition& definition, BattleUnitPtr boss, RaidDifficulty difficulty,
              int64_t maxPoolHp);

    // Before anything of the end is done, and then once the fight has been ended.
    Event<RaidEndReason> Ending;
    Event<RaidEndReason> Ended;
    Event<const RaidAbility&> AbilityFired;
    Event<const std::string&> Telegraphed;
    Event<const RaidPhase&, int> PhaseChanged;

    // Ends the attempt; a turn limit or a retreat also ends the fight as a defeat. Nothing after the first.
    void End(RaidEndReason reason);
    // Stops the rules without an end, for an attempt that no longer belongs to the player.
    void Abandon() { _resolved = true; }

    const BattleUnitPtr& Boss() const { return _boss; }
    const RaidBossDefinition& Definition() const { return _def; }
    RaidDifficulty Difficulty() const { return _difficulty; }
    int64_t MaxPoolHp() const { return _maxPoolHp; }
    int64_t BossHpAtStart() const { return _bossHpAtStart; }
    // The health that the boss has lost, which the pool loses.
    int64_t Damage() const;
    // The phase for the pool as it stands; null without phases.
    const RaidPhase* ActivePhase() const;
    int TurnsUntilFire(const RaidAbility* ability) const;
    bool IsExecutionBreakOpportunity(const BattleUnit& unit) const { return _executionReadyBreakActor == &unit; }
    int BossTurn() const { return _bossTurn; }
    int CurrentPhaseBossTurn() const { return std::max(0, _bossTurn - _phaseEnteredAtBossTurn); }
    int PhaseIndex() const { return _phaseIndex; }
    bool ExecutionCountered() const { return _window.BreakLanded(); }
    bool ExecutionOpportunityFailedWithReadyBreak() const { return _window.FailedWithReadyBreak(); }
    float PoolFraction() const;
    bool Resolved() const { return _resolved; }
    std::optional<RaidEndReason> EndReason() const { return _resolved ? std::optional(_endReason) : std::nullopt; }
    const RaidAbilityCounts& Counts() const { return _counts; }

private:
    void ApplyPhase(bool announce);
    void TurnStarted(BattleUnit& unit);
    void BossTurnStarted();
    void Flash(const std::string& text) const;

    void Execute(const RaidAbility& ability);
    void RunMechanic(const RaidAbility& ability);
    void Devour();
    void Cinderburst(const RaidAbility& ability);
    void SealHealing(const RaidAbility& ability);
    void Empower(const RaidAbility& ability);
    void Purge();
    void TrackBreakOpportunity(BattleUnit& unit);
    void Attacked(BattleUnit& attacker, BattleUnit& target);
    void PlayerActionResolved(BattleUnit& actor);
    int ShedBreaks();

    Fight& _fight;
    const RaidBossDefinition& _def;
    BattleUnitPtr _boss;
    RaidDifficulty _difficulty = RaidDifficulty::Normal;
    int64_t _maxPoolHp = 0;
    int64_t _bossHpAtStart = 0;
    int _attemptTurnLimit = 1;
    int _bossTurn = 0;
    int _phaseIndex = -1;
    int _phaseEnteredAtBossTurn = 0;
    RaidAbilityCounts _counts;
    RaidExecutionWindow _window;
    const BattleUnit* _executionReadyBreakActor = nullptr;
    RaidEndReason _endReason = RaidEndReason::TurnLimit;
    bool _resolved = false;
};

}  // namespace qv
