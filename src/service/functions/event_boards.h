// The boards of the weekly events on the service: the store's board named by an event's id, one score a player,
// highest first. The boss rush, the relic hunt and the arena clash read their standings and pages here.
#pragma once

#include <string>

#include "core/records/arena_records.h"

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

}  // namespace qv::service
