#include "arena/ladder_manager.h"

namespace qv {
namespace {

std::shared_ptr<LadderEntry> attackTarget;

}  // namespace

std::shared_ptr<LadderEntry> LadderManager::AttackTarget() { return attackTarget; }

void LadderManager::SetAttackTarget(std::shared_ptr<LadderEntry> target) { attackTarget = std::move(target); }

void LadderManager::ClearAttackTarget() { attackTarget.reset(); }

}  // namespace qv
