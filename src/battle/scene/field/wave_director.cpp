/*
 * Takes a battle from one wave to the next. A Follow call sets how waves are built and how many
 * there are; AdvanceWave then starts a coroutine that raises the wave index, marches the heroes on
 * while the backdrop pans, builds the wave and hands it to the BattleManager before its views are
 * spawned. The read-ahead and the transition both build from _currentWaveIndex, so it must go up
 * before the march starts. An exception or an empty wave aborts the battle.
 */
#include "battle/scene/field/wave_director.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/presentation/battle_boss_intro.h"
#include "battle/presentation/hero_unit_view.h"
#include "battle/rules/enemy_wave_builder.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/rules/stage_data.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/battle_backdrop.h"
#include "battle/scene/field/battle_field.h"
#include "battle/scene/hud/battle_stage_banner.h"
#include "engine/ui/ui.h"

namespace qv {
namespace {

constexpr float kFadeSeconds = 0.4f;
constexpr float kMarchSeconds = 1.25f;
constexpr float kBossBannerHoldSeconds = 1;
// Before the march's end, for the coming wave's figures: the pictures read ahead are kept for a second of frames.
constexpr float kReadAheadSeconds = 0.5f;

BattleUnitPtr FirstBoss(const BattleUnits& enemies) {
    // With several bosses the first in list order wins; a wave without one gives null, and the
    // transition then skips the intro.
    const BattleUnitPtr* boss = FindIf(enemies, [](const BattleUnitPtr& enemy) { return enemy->isBoss; });
    return boss ? *boss : nullptr;
}

}  // namespace

void WaveDirector::OnCreate() {
    BattleManager::Instance()->OnTurnStart.Subscribe(this, [this] {
        // _mechanics stays empty unless FollowStage filled it, so in a relic boss battle the turn
        // start does nothing here.
        if (_mechanics) _mechanics->TryAttachCampaignBossMechanics(*BattleManager::Instance());
    });
}

void WaveDirector::FollowStage(const EnemyWaveBuilder& builder) {
    // The builder is captured by copy, because the function is called waves later, when the
    // caller's reference may be gone.
    _buildWave = [builder](int waveIndex) { return builder.BuildEnemyUnitsForWave(waveIndex); };
    _waveCount = builder.GetWaveCount();
    _mechanics.emplace(builder.Choice());
    const StageData* stage = builder.CombatStage();
    if (stage && stage->waveTransitionPanAmountOverride > 0) _panAmount = stage->waveTransitionPanAmountOverride;
}

void WaveDirector::FollowRelicBoss(const BossDefinition& boss, std::vector<BattleUnits> waves) {
    // The waves are copied, not moved, since they are still counted and read below. There must be
    // at least one, because front() is taken from them.
    _buildWave = [waves](int waveIndex) { return waves[waveIndex]; };
    _waveCount = Count(waves);
    _activeBossDef = &boss;
    StartRelicBossAbilities(waves.front());
}

// A wave before the last may hold a chapter's boss, who has none of these abilities.
void WaveDirector::StartRelicBossAbilities(const BattleUnits& enemies) const {
    // With three waves this holds back at index 0 and 1 and spawns at index 2. The boss is taken
    // to be the first enemy, so the list may not be empty.
    if (_activeBossDef && !HasNextWave())
        BossAbilityRunner::Spawn(*BattleManager::Instance(), *_activeBossDef, enemies.front());
}

void WaveDirector::AdvanceWave() { StartRoutine(SafeWaveTransition()); }

Routine WaveDirector::SafeWaveTransition() {
    try {
        co_await WaveTransitionRoutine();
    } catch (const std::exception& fault) {
        Log::Error("[Wave] EXCEPTION in WaveTransitionRoutine: {}", fault.what());
        BattleManager::Instance()->AbortBattleForClientFault("wave_transition_exception");
    }
}

Routine WaveDirector::MarchOn() {
    BattleField& field = _screen.Field();
    field.MarkActiveUnit(nullptr);
    field.ReadHeroesAhead();
    _screen.Backdrop().ReadyPan(_panAmount, kFadeSeconds);
    co_await Seconds(kFadeSeconds);
    _screen.ShowTurnLabel("", kWhite);
    Tween::Fade(field.enemyContainer.Group(), 0, kFadeSeconds);
    // At time scale 2 the march gets 2.5 seconds, while at 0.5 it keeps 1.25: a faster clock
    // stretches it, a slower one does not shorten it.
    const float duration = kMarchSeconds * std::max(1.0f, Time::Scale());
    _screen.Backdrop().PanRight(_panAmount, duration);
    // Started without being awaited, so that it runs beside the march: 0.75 seconds in for a march
    // of 1.25.
    StartRoutine(ReadWaveAhead(std::max(duration - kReadAheadSeconds, 0.0f)));
    co_await field.AnimateHeroesRunning(duration);
    field.ClearEnemyViews();
}

// The fight is decided before it is shown, so the coming wave is known while the squad marches on to it. A wave that
// cannot be built is left to the transition, which ends the battle.
Routine WaveDirector::ReadWaveAhead(float inSeconds) {
    co_await Seconds(inSeconds);
    // This runs as a routine of its own, outside the try in SafeWaveTransition, so it has to catch
    // for itself.
    try {
        const BattleUnits enemies = _buildWave(_currentWaveIndex);
        for (const BattleUnitPtr& enemy : enemies) HeroUnitView::ReadFigureAhead(*enemy);
        _screen.ReadWaveAhead(enemies);
    } catch (const std::exception&) {
        co_return;
    }
}

Routine WaveDirector::WaveTransitionRoutine() {
    ++_currentWaveIndex;
    co_await MarchOn();
    const BattleUnits enemies = _buildWave(_currentWaveIndex);
    // Checked before anything uses the wave, since StartRelicBossAbilities reads its first enemy.
    if (enemies.empty()) {
        Log::Error("[Wave] No enemies for wave {} — aborting transition", _currentWaveIndex);
        BattleManager::Instance()->AbortBattleForClientFault("wave_has_no_enemies");
        co_return;
    }
    if (const BattleUnitPtr boss = FirstBoss(enemies)) {
        co_await _screen.bossIntro->PlayIntro(boss->unitName, kBossBannerHoldSeconds);
    }
    _screen.stageBanner->UpdateWave(_currentWaveIndex);
    BattleManager::Instance()->StartNextWave(enemies);
    StartRelicBossAbilities(enemies);
    _screen.Field().SpawnEnemyViews();
    // MarchOn faded the enemies out, and this brings the container back with the new views in it.
    Tween::Fade(_screen.Field().enemyContainer, 1, kFadeSeconds);
}

}  // namespace qv
