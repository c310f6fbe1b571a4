// The boards of the weekly events on the service: the store's board named by an event's id, one score a player,
// highest first. The boss rush, the relic hunt and the arena clash read their standings and pages here.
#pragma once

#include <string>

#include "core/records/arena_records.h"
#include "events/weekly_event_calendar.h"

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

// An event's window and the caller's standing on its board, in the status of any of the events: its reward may be
// claimed once the event has ended, by a player with a score who has not claimed it (`lastClaimedId`).
template <class Status>
void FillStanding(Status& status, FunctionCall& call, const WeeklyEventWindow& window, const std::string& title,
                  const std::string& lastClaimedId) {
    const BoardStanding standing = StandingOf(call, window.eventId);
    const bool claimed = !window.eventId.empty() && lastClaimedId == window.eventId;
    status.success = true;
    status.eventId = window.eventId;
    status.title = title;
    status.startsAtUtc = window.startUtc.ToIso();
    status.endsAtUtc = window.endUtc.ToIso();
    status.claimUntilUtc = window.claimUntilUtc.ToIso();
    status.isActive = window.isActive;
    status.isClaimWindow = window.isClaimWindow;
    status.alreadyClaimed = claimed;
    status.canClaim = window.isClaimWindow && !claimed && standing.score > 0;
    status.score = standing.score;
    status.rank = standing.rank;
}

}  // namespace qv::service
