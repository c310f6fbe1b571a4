/*
 * Decides whether a resolved attack moves anyone and over which positions; Apply then asks Inserts
 * whether to leap or swap.
 */
#include "arena/rules/arena_ladder_moves.h"

#include "arena/rules/arena_combat_snapshot_contract.h"

namespace qv {

bool ArenaLadderMoves::Inserts(std::string_view movementMode) {
    return movementMode == ArenaCombatSnapshotContract::InsertMovementMode;
}

LadderMove ArenaLadderMoves::Plan(int attackerPosition, int targetPosition, bool attackerWon) {
    const bool climbs = attackerWon && targetPosition >= 0 && targetPosition < attackerPosition;
    // A won attack from position 7 on position 2 gives oldRank 8, newRank 3 and the range 2 to 7.
    LadderMove move{.oldRank = attackerPosition + 1,
                    .newRank = (climbs ? targetPosition : attackerPosition) + 1,
                    .positionsSwapped = climbs};
    if (climbs) {
        move.first = targetPosition;
        move.last = attackerPosition;
    }
    return move;
}

}  // namespace qv
