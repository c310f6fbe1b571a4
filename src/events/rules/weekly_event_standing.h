// The part of a weekly event's status that every event shares, on the device and on the service: its window, the
// player's score and rank on its board, and whether its rank reward may be claimed, which it may once the event has
// ended, by a player with a score who has not claimed it.
#pragma once

#include <string>

#include "events/weekly_event_calendar.h"

namespace qv::WeeklyEventStanding {

template <class Status>
void Fill(Status& status, const WeeklyEventWindow& window, const std::string& title, int score, int rank,
          bool alreadyClaimed) {
    status.success = true;
    status.eventId = window.eventId;
    status.title = title;
    status.startsAtUtc = window.startUtc.ToIso();
    status.endsAtUtc = window.endUtc.ToIso();
    status.claimUntilUtc = window.claimUntilUtc.ToIso();
    status.isActive = window.isActive;
    status.isClaimWindow = window.isClaimWindow;
    status.alreadyClaimed = alreadyClaimed;
    status.canClaim = window.isClaimWindow && !alreadyClaimed && score > 0;
    status.score = score;
    status.rank = rank;
}

}  // namespace qv::WeeklyEventStanding
