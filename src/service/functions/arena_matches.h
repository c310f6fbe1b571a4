// Arena battles on the service: the start issues a match ticket with both teams frozen, one attack at a time on each
// defender; the result is judged against that ticket and moves the shared ladder.
#pragma once

#include "service/functions/function.h"

namespace qv {
struct BattleSubmission;
}

namespace qv::service {

// BeginBattle for a stage "PvP_" + the defender's id.
FunctionAnswer BeginArenaBattle(FunctionCall& call, const BattleSubmission& submission);

}  // namespace qv::service
