/*
 * Reads and writes enemy definitions and answers what the rest of the rules ask of a stage: its
 * numbers, its waves and whether it holds a boss. Overrides count only above 0, and `enemies`
 * stands in as a single wave when `waves` is empty.
 */
#include "battle/rules/stage_data.h"

#include "base/collections.h"
#include "base/data_assets.h"

namespace qv {

void JsonCodec<EnemyDefinition>::Read(const Json& json, EnemyDefinition& enemy, Strictness strictness) {
    if (json.IsString()) {
        const EnemyDefinition* shared = nullptr;
        JsonCodec<const EnemyDefinition*>::Read(json, shared, strictness);
        // Copies the shared definition, so the stage holds its own enemy.
        enemy = *shared;
        return;
    }
    RecordFields fields;
    enemy.VisitFields(fields);
    fields.Read(json, strictness);
}

Json JsonCodec<EnemyDefinition>::Write(const EnemyDefinition& enemy) {
    RecordFields fields;
    // VisitFields is not const because Read fills the enemy through it too.
    const_cast<EnemyDefinition&>(enemy).VisitFields(fields);
    return fields.Write();
}
namespace {

bool HoldsBoss(const std::vector<EnemyDefinition>& enemies) { return FindBy(enemies, &EnemyDefinition::isBoss, true); }

}  // namespace

int StageData::GameplayStageNumber() const {
    return gameplayStageNumberOverride > 0 ? gameplayStageNumberOverride : stageNumber;
}

int StageData::ResolveBalanceChapterNumber(int activeChapterNumber) const {
    return balanceChapterNumberOverride > 0 ? balanceChapterNumberOverride : activeChapterNumber;
}

// Falls back in two steps: with stageNumber 7, a gameplay override of 3 and no balance override,
// the result is 3.
int StageData::BalanceStageNumber() const {
    return balanceStageNumberOverride > 0 ? balanceStageNumberOverride : GameplayStageNumber();
}

bool StageData::HasBossEncounter() const {
    return HoldsBoss(enemies) || AnyOf(waves, [](const EnemyWave& wave) { return HoldsBoss(wave.enemies); });
}

int StageData::GetWaveCount() const {
    if (!waves.empty()) return Count(waves);
    return enemies.empty() ? 0 : 1;
}

const std::vector<EnemyDefinition>& StageData::GetWaveEnemies(int waveIndex) const {
    // Static, so that the returned reference outlives the call.
    static const std::vector<EnemyDefinition> kNobody;
    if (waveIndex < 0 || waveIndex >= GetWaveCount()) return kNobody;
    return waves.empty() ? enemies : waves[waveIndex].enemies;
}

}  // namespace qv
