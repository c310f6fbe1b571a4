// The battle pass on the service: the season the service runs, and the experience that a won stage earns under the
// daily cap.
#pragma once

#include "progression/rules/battle_pass_season.h"

namespace qv::service {

struct FunctionCall;

// The season of the shipped "BattlePass" folder that the service runs; null when it ships none.
const BattlePassData* ServiceBattlePassSeason();
// For a won stage: the season's experience for a win, within the day's cap and the season's ceiling.
void CreditBattlePassWin(FunctionCall& call);

}  // namespace qv::service
