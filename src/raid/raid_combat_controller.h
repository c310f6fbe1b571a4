// The rules of a raid inside the battle scene.
#pragma once

namespace qv {

namespace RaidCombatController {

void ResetForAccountChange();

}  // namespace RaidCombatController
}  // namespace qv
