// Diza's steps through the first battle, and everything the director needs of the battle screen.
#pragma once

#include "base/lifetime.h"

namespace qv::FirstBattleGuide {

bool IsEnemyViewReady();
bool IsPlayerInputReady();
int UnitViewCount();

// `owner` hears the player's choice of target.
void Show(Owner owner, bool withWelcome);
void ClosePauseMenu();

}  // namespace qv::FirstBattleGuide
