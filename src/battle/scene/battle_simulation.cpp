#include "battle/scene/battle_simulation.h"

#include "base/collections.h"
#include "base/random.h"
#include "base/scope_exit.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/battle_unit.h"
#include "battle/fight/boss_ability_runner.h"
#include "battle/fight/skill_bar.h"
#include "battle/fight/targeting.h"
#include "battle/scene/campaign_boss_mechanics.h"
#include "battle/scene/start/battle_setup.h"
#include "engine/scene/application.h"
#include "engine/scene/node.h"
#include "events/boss/boss_context.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"

namespace qv {
namespace {

// Far beyond what the action cap allows a fight that is moving.
constexpr double kLongestWaveSeconds = 3600;

// The objects of one simulated battle. The relic boss selection, which the damage rules read, is put back afterwards.
class SimulatedBattle {
public:
    SimulatedBattle(const BattleSimulation& simulation, const BossDefinition* relicBoss = nullptr, int bossStage = 0)
        : _simulation(simulation) {
        if (BattleManager::Instance()) throw std::logic_error("A battle is already running.");
        BossContext::Select(relicBoss, bossStage);
        Node& node = Node::Create("BattleSimulation");
        _battle = node.AddComponent<BattleManager>();
        node.AddComponent<SkillBar>();
        _battle->autoAttack = true;
        _battle->OnBattleEnded.Subscribe(_battle.AsOwner(), [this](bool victory) { _waveWon = victory; });
        if (simulation.observe) simulation.observe(*_battle);
    }

    ~SimulatedBattle() {
        if (_battle) _battle->GetNode().DestroyNow();
        BossContext::Select(_selectedBoss, _selectedBossStage);
    }

    BattleManager& Battle() const { return *_battle; }

    BattleSimulation::Outcome Fight(const std::vector<BattleUnits>& waves, const EncounterRules& rules,
                                    const Action& onLastWave = {}) {
        if (waves.empty() || Contains(waves, BattleUnits{})) throw std::invalid_argument("A wave has no enemies.");
        Random::Seed(_simulation.seed);
        const Stopwatch watch;
        int cleared = 0;
        for (const BattleUnits& wave : waves) {
            cleared == 0 ? _battle->StartBattle(_simulation.squad, wave, rules) : _battle->StartNextWave(wave);
            if (&wave == &waves.back() && onLastWave) onLastWave();
            if (!PlayWave()) break;
            ++cleared;
        }
        return {.victory = cleared == Count(waves),
                .wavesCleared = cleared,
                .actions = _battle->TurnCount(),
                .seconds = watch.ElapsedSeconds(),
                .heroes = _battle->playerUnits,
                .enemies = _battle->enemyUnits};
    }

private:
    bool PlayWave() {
        _waveWon.reset();
        for (const Stopwatch watch; !_waveWon; Application::Step(_simulation.frameSeconds)) {
            if (watch.ElapsedSeconds() > kLongestWaveSeconds) throw std::runtime_error("The battle stands still.");
        }
        return *_waveWon;
    }

    const BattleSimulation& _simulation;
    const BossDefinition* _selectedBoss = BossContext::SelectedBoss();
    int _selectedBossStage = BossContext::SelectedStage();
    Ref<BattleManager> _battle;
    std::optional<bool> _waveWon;
};

}  // namespace

int BattleSimulation::Outcome::Survivors() const { return Count(Living(heroes)); }

BattleSimulation::Outcome BattleSimulation::PlayStage(const StageChoice& choice) const {
    const EnemyWaveBuilder builder(choice, squad);
    std::vector<BattleUnits> waves;
    waves.reserve(builder.GetWaveCount());
    for (int wave = 0; wave < builder.GetWaveCount(); ++wave) waves.push_back(builder.BuildEnemyUnitsForWave(wave));

    CampaignBossMechanics mechanics(choice);
    SimulatedBattle simulated(*this);
    BattleManager& battle = simulated.Battle();
    battle.OnTurnStart.Subscribe(battle, [&] { mechanics.TryAttachCampaignBossMechanics(battle); });
    return simulated.Fight(waves, builder.ResolveEncounterRules());
}

BattleSimulation::Outcome BattleSimulation::PlayRelicBoss(const BossDefinition& boss, int stage) const {
    const std::vector<BattleUnits> waves = BuildRelicBossWaves(boss, stage, squad);
    return SimulatedBattle(*this, &boss, stage).Fight(waves, {}, [&] {
        BossAbilityRunner::Spawn(boss, waves.back().front());
    });
}

BattleSimulation::Outcome BattleSimulation::PlayRaid(const RaidBossDefinition& raid, RaidDifficulty tier,
                                                     int64_t poolHp) const {
    RaidContext::Select(&raid, poolHp, tier, poolHp);
    const BattleUnits wave{BattleSetup::BuildRaidBoss(raid, tier)};
    const ScopeExit forget([] { RaidContext::Reset(); });
    return SimulatedBattle(*this).Fight({wave}, {}, [&] {
        RaidCombatController::Begin(raid, wave.front()).MeasureOnly();
        RaidContext::Clear();
    });
}

BattleSimulation::Outcome BattleSimulation::PlayWaves(const std::vector<BattleUnits>& waves) const {
    return SimulatedBattle(*this).Fight(waves, {});
}

}  // namespace qv
