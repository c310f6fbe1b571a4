#include "battle/scene/battle_approval_gate.h"
#include "battle/scene/defeat_reason.h"

namespace qv {

void BattleApprovalGate::Clear() {}

void DefeatReason::BattleStarted(const std::vector<OwnedHero>& party) {}
void DefeatReason::NoteAction(const SkillData& skill) {}

}  // namespace qv
