/*
 * Answers FirstBattleGuide's readiness checks with true and its unit count with zero; its other
 * methods do nothing.
 */
#include "tutorial/first_battle_guide.h"

namespace qv {

bool FirstBattleGuide::IsEnemyViewReady() { return true; }
bool FirstBattleGuide::IsPlayerInputReady() { return true; }
int FirstBattleGuide::UnitViewCount() { return 0; }
void FirstBattleGuide::Show(Owner owner, bool withWelcome) {}
void FirstBattleGuide::ClosePauseMenu() {}

}  // namespace qv
