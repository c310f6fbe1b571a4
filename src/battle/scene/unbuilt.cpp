#include "battle/scene/battle_approval_gate.h"

namespace qv {

void BattleApprovalGate::Clear() {}

}  // namespace qv
