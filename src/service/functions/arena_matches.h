// Arena battles on the service: the start issues a match ticket with both teams frozen, one attack at a time on each
// defender; the result is judged against that ticket and moves the shared ladder.
#pragma once

#include "service/functions/function.h"

namespace qv {
struct BattleSubmission;
struct PlayerProfile;
}  // namespace qv

namespace qv::service {

class ArenaLadder;
struct ArenaMatch;

// BeginBattle for a stage "PvP_" + the defender's id.
FunctionAnswer BeginArenaBattle(FunctionCall& call, const BattleSubmission& submission);

// An attack is spent when its match starts, and given back only when the match is void.
void SpendArenaAttack(PlayerProfile& profile);
void GiveAttackBack(PlayerProfile& profile);

// Settles an open match as won or lost: the ladder, the attacker's rating and record move by the outcome (a win
// after the power guard), and the verdict is kept with the match, whose defender is free again. When a leap by
// someone else moved either player since the start, a loss still costs the rating and counts as lost, but nobody
// moves on the ladder; a win is void then, the attack is given back and the verdict is "opponent_changed".
Json SettleArenaOutcome(FunctionCall& call, ArenaLadder& ladder, ArenaMatch& match, bool won);
// Settles an open match whatever it was with `verdict`, changing nothing else.
void SettleArenaMatch(FunctionCall& call, ArenaMatch& match, bool reportedWin, const Json& verdict);

}  // namespace qv::service
