/*
 * Keeps the chosen boss and stage in two variables of this file, so the choice outlives the scene
 * that made it.
 */
#include "events/boss/boss_context.h"

#include "events/boss/rules/boss_definition.h"

namespace qv {
namespace {

const BossDefinition* selectedBoss = nullptr;
int selectedStage = 0;

}  // namespace

void BossContext::Select(const BossDefinition* boss, int stage) {
    selectedBoss = boss;
    selectedStage = stage;
}

void BossContext::Clear() { Select(nullptr, 0); }

const BossDefinition* BossContext::SelectedBoss() { return selectedBoss; }

int BossContext::SelectedStage() { return selectedStage; }

// Needs both parts: a boss chosen with stage 0 is still returned by SelectedBoss but isn't active.
bool BossContext::IsActive() { return selectedBoss && selectedStage > 0; }

std::string BossContext::GetStageId() {
    return IsActive() ? fmt::format("Boss_{}_{}", selectedBoss->bossId, selectedStage) : "";
}

}  // namespace qv
