// Knows which waves a battle has, and leads from one that is won to the next.
#pragma once

#include <functional>
#include <optional>

#include "battle/rules/campaign_boss_mechanics.h"
#include "engine/scene/component.h"

namespace qv {

class BattleUI;
class EnemyWaveBuilder;
struct BossDefinition;

// A battle that it is told nothing about has a single wave.
class WaveDirector : public Component {
public:
    explicit WaveDirector(BattleUI& screen) : _screen(screen) {}

    void FollowStage(const EnemyWaveBuilder& builder);
    // Once the first wave's combat has started.
    void FollowRelicBoss(const BossDefinition& boss, std::vector<BattleUnits> waves);
    bool HasNextWave() const { return _currentWaveIndex + 1 < _waveCount; }
    // A fault on the way ends the battle as a defeat.
    void AdvanceWave();

private:
    void OnCreate() override;
    Routine SafeWaveTransition();
    Routine WaveTransitionRoutine();
    Routine MarchOn();
    Routine ReadWaveAhead(float inSeconds);
    void StartRelicBossAbilities(const BattleUnits& enemies) const;

    BattleUI& _screen;
    std::function<BattleUnits(int waveIndex)> _buildWave;
    int _waveCount = 1;
    int _currentWaveIndex = 0;
    float _panAmount = 0.3f;
    const BossDefinition* _activeBossDef = nullptr;
    std::optional<CampaignBossMechanics> _mechanics;
};

}  // namespace qv
