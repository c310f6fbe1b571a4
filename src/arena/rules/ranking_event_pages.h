// A weekly event's board as the rankings overlay shows it: rows without a score go, and the player's own standing
// from the event's status stands in for whatever the board says of them.
#pragma once

#include <string>

namespace qv {

struct LadderPage;
struct WeeklyRelicEventStatus;

namespace RankingEventPages {

// Who "you" is on a board.
struct Viewer {
    std::string playerId;
    std::string displayName;
};

// The boss rush and the arena clash: with a score and a rank in the status, the own row and every row of the player
// take them.
void ReconcileRanked(LadderPage& page, bool statusSucceeded, int score, int rank, const Viewer& you);

// The relic hunt, whose board ranks a score some time after it is earned (`rankPending`): once the board shows the
// player at the status's score or more, the status takes the board's rank; until then the player shows only on the
// own row, unranked, with the status's score.
void ReconcileRelic(LadderPage& page, WeeklyRelicEventStatus& status, const Viewer& you);

}  // namespace RankingEventPages
}  // namespace qv
