/*
 * Runs real fights without a scene. The Play methods build the enemy waves, hook in the rules of
 * their kind of battle and hand over to SimulatedBattle, which plays wave after wave until one is
 * lost or none is left. It learns how a wave ended from the fight's OnBattleEnded event.
 */
#include "battle/scene/battle_simulation.h"

#include "base/collections.h"
#include "battle/rules/campaign_boss_mechanics.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/targeting.h"
#include "core/profile/current_player.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/rules/raid_fight.h"

namespace qv {
namespace {

// One simulated battle: a fight on automatic play that runs by itself on its own clock.
class SimulatedBattle {
public:
    // The handler captures this object, so it must stay where it was built. The fight is seeded
    // and set to automatic play before observe sees it.
    explicit SimulatedBattle(const BattleSimulation& simulation) : _simulation(simulation) {
        _fight.player = CurrentPlayer::Get();
        _fight.autoAttack = true;
        _fight.Seed(simulation.seed);
        _fight.OnBattleEnded.Subscribe(kForever, [this](bool victory) { _waveWon = victory; });
        if (simulation.observe) simulation.observe(_fight);
    }

    qv::Fight& Battle() { return _fight; }

    // Plays the waves in order with the same squad. Losing the second of three gives wavesCleared
    // 1, no victory, and the second wave's units as the enemies. onLastWave runs once the last
    // wave has started but before it is played, and not at all if an earlier wave is lost.
    BattleSimulation::Outcome Fight(const std::vector<BattleUnits>& waves, const EncounterRules& rules,
                                    const Action& onLastWave = {}) {
        // Checking for empty waves up front also lets the callbacks take the last wave's first
        // unit without a check.
        if (waves.empty() || Contains(waves, BattleUnits{})) throw std::invalid_argument("A wave has no enemies.");
        int cleared = 0;
        for (const BattleUnits& wave : waves) {
            // A lost wave ends the loop, so cleared is 0 only for the first wave.
            cleared == 0 ? _fight.StartBattle(_simulation.squad, wave, rules) : _fight.StartNextWave(wave);
            if (&wave == &waves.back() && onLastWave) onLastWave();
            // Without the reset, the last wave's victory would count for this one if the fight
            // stopped without announcing an end.
            _waveWon.reset();
            _fight.RunToEnd(_simulation.frameSeconds);
            if (!_waveWon.value_or(false)) break;
            ++cleared;
        }
        return {.victory = cleared == Count(waves),
                .wavesCleared = cleared,
                .actions = _fight.TurnCount(),
                .seconds = _fight.GameNow(),
                .heroes = _fight.playerUnits,
                .enemies = _fight.enemyUnits};
    }

private:
    const BattleSimulation& _simulation;
    qv::Fight _fight;
    std::optional<bool> _waveWon;
};

}  // namespace

int BattleSimulation::Outcome::Survivors() const { return Count(Living(heroes)); }

BattleSimulation::Outcome BattleSimulation::PlayStage(const StageChoice& choice) const {
    const EnemyWaveBuilder builder(choice, squad, CurrentPlayer::Get().get());
    std::vector<BattleUnits> waves;
    waves.reserve(builder.GetWaveCount());
    for (int wave = 0; wave < builder.GetWaveCount(); ++wave) waves.push_back(builder.BuildEnemyUnitsForWave(wave));

    // The turn handler refers to mechanics, so it is declared before the simulation and outlives
    // the fight.
    CampaignBossMechanics mechanics(choice);
    SimulatedBattle simulated(*this);
    qv::Fight& battle = simulated.Battle();
    // The attachment is tried at every turn start, whichever wave is being fought.
    battle.OnTurnStart.Subscribe(kForever, [&] { mechanics.TryAttachCampaignBossMechanics(battle); });
    return simulated.Fight(waves, builder.ResolveEncounterRules());
}

BattleSimulation::Outcome BattleSimulation::PlayRelicBoss(const BossDefinition& boss, int stage) const {
    const std::vector<BattleUnits> waves = BuildRelicBossWaves(boss, stage, squad);
    // The boss is the first unit of the last wave, and its abilities are spawned only once that
    // wave has started.
    SimulatedBattle simulated(*this);
    return simulated.Fight(waves, {.bossElement = boss.element},
                           [&] { BossAbilityRunner::Spawn(simulated.Battle(), boss, waves.back().front()); });
}

BattleSimulation::Outcome BattleSimulation::PlayRaid(const RaidBossDefinition& raid, RaidDifficulty tier,
                                                     int64_t poolHp) const {
    const BattleUnits wave{BuildRaidBoss(raid, tier, poolHp, poolHp)};
    SimulatedBattle simulated(*this);
    // Starts empty because the raid's rules need a fight that is under way. Being declared after
    // the simulation, they are destroyed before the fight they refer to.
    std::optional<RaidFight> rules;
    return simulated.Fight({wave}, {}, [&] { rules.emplace(simulated.Battle(), raid, wave.front(), tier, poolHp); });
}

BattleSimulation::Outcome BattleSimulation::PlayWaves(const std::vector<BattleUnits>& waves) const {
    // The temporary lives until the end of this statement, and the outcome is returned by value,
    // so nothing refers to it afterwards.
    return SimulatedBattle(*this).Fight(waves, {});
}

}  // namespace qv
