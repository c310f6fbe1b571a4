// How a resolved attack moves the ladder. Positions count from 0 at the top. A lost attack or one on a player below
// moves nobody; a won climb swaps the two players, or, by a leap, puts the winner in the target's place and moves
// everyone from there down by one.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace qv {

struct LadderMove {
    int oldRank = 0;
    int newRank = 0;
    bool positionsSwapped = false;
    // The positions whose players change, from `first` to `last`; empty when nobody moves.
    int first = 0;
    int last = -1;
};

class ArenaLadderMoves {
public:
    static bool Inserts(std::string_view movementMode);
    static LadderMove Plan(int attackerPosition, int targetPosition, bool attackerWon);

    // Reorders the rows of positions `move.first` to `move.last`, which `rows` holds starting at `offset`.
    template <class Row>
    static void Apply(const LadderMove& move, std::string_view movementMode, std::vector<Row>& rows, int offset = 0) {
        if (move.last < move.first) return;
        const auto first = rows.begin() + (move.first - offset);
        const auto last = rows.begin() + (move.last - offset);
        if (Inserts(movementMode)) {
            std::rotate(first, last, last + 1);
        } else {
            std::iter_swap(first, last);
        }
    }
};

}  // namespace qv
