// Carries the backend's approval of a battle start into the battle scene.
#pragma once

namespace qv {

namespace BattleApprovalGate {

void Clear();

}  // namespace BattleApprovalGate
}  // namespace qv
