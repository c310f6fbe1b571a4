#include "battle/scene/battle_simulation.h"

#include "base/collections.h"
#include "base/random.h"
#include "base/scope_exit.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/fight/skill_bar.h"
#include "battle/rules/campaign_boss_mechanics.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/rules/fight/targeting.h"
#include "battle/scene/start/battle_setup.h"
#include "core/profile/current_player.h"
#include "engine/scene/application.h"
#include "engine/scene/node.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"

namespace qv {
namespace {

// Far beyond what the action cap allows a fight that is moving.
constexpr double kLongestWaveSeconds = 3600;

// The objects of one simulated battle. A raid's rules live in the scene's controller, so a raid is fought by a
// battle manager that the engine steps; every other fight runs by itself on its own clock. The relic boss selection,
// which the scene's telemetry reads, is put back afterwards.
class SimulatedBattle {
public:
    SimulatedBattle(const BattleSimulation& simulation, bool inScene, const BossDefinition* relicBoss = nullptr,
                    int bossStage = 0)
        : _simulation(simulation) {
        if (BattleManager::Instance()) throw std::logic_error("A battle is already running.");
        BossContext::Select(relicBoss, bossStage);
        if (inScene) {
            Node& node = Node::Create("BattleSimulation");
            _manager = node.AddComponent<BattleManager>();
            node.AddComponent<SkillBar>();
            _fight = _manager.Get();
        } else {
            _headless = std::make_unique<qv::Fight>();
            _headless->player = CurrentPlayer::Get();
            _fight = _headless.get();
        }
        _fight->autoAttack = true;
        _fight->Seed(simulation.seed);
        _fight->OnBattleEnded.Subscribe(kForever, [this](bool victory) { _waveWon = victory; });
        if (simulation.observe) simulation.observe(*_fight);
    }

    ~SimulatedBattle() {
        if (_manager) _manager->GetNode().DestroyNow();
        BossContext::Select(_selectedBoss, _selectedBossStage);
    }

    qv::Fight& Battle() const { return *_fight; }

    BattleSimulation::Outcome Fight(const std::vector<BattleUnits>& waves, const EncounterRules& rules,
                                    const Action& onLastWave = {}) {
        if (waves.empty() || Contains(waves, BattleUnits{})) throw std::invalid_argument("A wave has no enemies.");
        if (_manager) Random::Seed(_simulation.seed);
        const double start = _fight->GameNow();
        int cleared = 0;
        for (const BattleUnits& wave : waves) {
            cleared == 0 ? _fight->StartBattle(_simulation.squad, wave, rules) : _fight->StartNextWave(wave);
            if (&wave == &waves.back() && onLastWave) onLastWave();
            if (!PlayWave()) break;
            ++cleared;
        }
        return {.victory = cleared == Count(waves),
                .wavesCleared = cleared,
                .actions = _fight->TurnCount(),
                .seconds = _fight->GameNow() - start,
                .heroes = _fight->playerUnits,
                .enemies = _fight->enemyUnits};
    }

private:
    bool PlayWave() {
        _waveWon.reset();
        if (!_manager) {
            _fight->RunToEnd();
            return _waveWon.value_or(false);
        }
        for (const Stopwatch watch; !_waveWon; Application::Step(_simulation.frameSeconds)) {
            if (watch.ElapsedSeconds() > kLongestWaveSeconds) throw std::runtime_error("The battle stands still.");
        }
        return *_waveWon;
    }

    const BattleSimulation& _simulation;
    const BossDefinition* _selectedBoss = BossContext::SelectedBoss();
    int _selectedBossStage = BossContext::SelectedStage();
    Ref<BattleManager> _manager;
    std::unique_ptr<qv::Fight> _headless;
    qv::Fight* _fight = nullptr;
    std::optional<bool> _waveWon;
};

}  // namespace

int BattleSimulation::Outcome::Survivors() const { return Count(Living(heroes)); }

BattleSimulation::Outcome BattleSimulation::PlayStage(const StageChoice& choice) const {
    const EnemyWaveBuilder builder(choice, squad, CurrentPlayer::Get().get());
    std::vector<BattleUnits> waves;
    waves.reserve(builder.GetWaveCount());
    for (int wave = 0; wave < builder.GetWaveCount(); ++wave) waves.push_back(builder.BuildEnemyUnitsForWave(wave));

    CampaignBossMechanics mechanics(choice);
    SimulatedBattle simulated(*this, false);
    Fight& battle = simulated.Battle();
    battle.OnTurnStart.Subscribe(kForever, [&] { mechanics.TryAttachCampaignBossMechanics(battle); });
    return simulated.Fight(waves, builder.ResolveEncounterRules());
}

BattleSimulation::Outcome BattleSimulation::PlayRelicBoss(const BossDefinition& boss, int stage) const {
    const std::vector<BattleUnits> waves = BuildRelicBossWaves(boss, stage, squad);
    SimulatedBattle simulated(*this, false, &boss, stage);
    return simulated.Fight(waves, {.bossElement = boss.element},
                           [&] { BossAbilityRunner::Spawn(simulated.Battle(), boss, waves.back().front()); });
}

BattleSimulation::Outcome BattleSimulation::PlayRaid(const RaidBossDefinition& raid, RaidDifficulty tier,
                                                     int64_t poolHp) const {
    RaidContext::Select(&raid, poolHp, tier, poolHp);
    const BattleUnits wave{BattleSetup::BuildRaidBoss(raid, tier)};
    const ScopeExit forget([] { RaidContext::Reset(); });
    return SimulatedBattle(*this, true).Fight({wave}, {}, [&] {
        RaidCombatController::Begin(raid, wave.front()).MeasureOnly();
        RaidContext::Clear();
    });
}

BattleSimulation::Outcome BattleSimulation::PlayWaves(const std::vector<BattleUnits>& waves) const {
    return SimulatedBattle(*this, false).Fight(waves, {});
}

}  // namespace qv
