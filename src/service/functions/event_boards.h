// The boards of the weekly events on the service: the store's board named by an event's id, one score a player,
// highest first. The boss rush, the relic hunt and the arena clash read their standings and pages here.
#pragma once

#include <string>

#include "core/records/arena_records.h"
#include "events/rules/weekly_event_standing.h"

namespace qv::service {

struct FunctionCall;

struct BoardStanding {
    int score = 0;
    int rank = 0;  // from 1; 0 while the player has no score on the board
};

BoardStanding StandingOf(FunctionCall& call, const std::string& eventId);
// The name that the caller's row shows: the account's title display name, else the profile's.
std::string DisplayNameOf(FunctionCall& call);
// `count` rows from rank `start` (from 1), each with the name written beside its score, and the caller's own row.
LadderPage EventBoardPage(FunctionCall& call, const std::string& eventId, int start, int count);

// An event's window and the caller's standing on its board, in the status of any of the events.
template <class Status>
void FillStanding(Status& status, FunctionCall& call, const WeeklyEventWindow& window, const std::string& title,
                  const std::string& lastClaimedId) {
    const BoardStanding standing = StandingOf(call, window.eventId);
    const bool claimed = !window.eventId.empty() && lastClaimedId == window.eventId;
    WeeklyEventStanding::Fill(status, window, title, standing.score, standing.rank, claimed);
}

}  // namespace qv::service
