// The seasons of the battle pass, loaded from "BattlePass" on first use; the first season loaded is the active one.
#pragma once

#include <string>
#include <vector>

#include "progression/rules/battle_pass_season.h"

namespace qv::BattlePassDatabase {

void EnsureLoaded();
// Starts again from the folder (or, for tests, from these seasons).
void LoadAll();
void UseSeasons(std::vector<BattlePassData> seasons);
// Null when there is no such season; an id that two seasons share finds none.
const BattlePassData* GetActive();
const BattlePassData* GetBySeasonId(const std::string& seasonId);

}  // namespace qv::BattlePassDatabase
