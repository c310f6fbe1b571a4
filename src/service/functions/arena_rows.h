// The arena's rows as the game reads them, and the caller's day on the ladder: its attempts, its place and its
// queued daily rewards.
#pragma once

#include <memory>
#include <string>

#include "base/date_time.h"
#include "core/records/arena_records.h"
#include "service/social/arena_ladder.h"

namespace qv {
struct PlayerProfile;
}

namespace qv::service {

struct FunctionCall;

// Resets the day's attempts, joins the ladder (freezing a first defence when there is none) and queues the daily
// rewards of the days since the last visit. Answers the caller's position.
int EnterArena(FunctionCall& call, ArenaLadder& ladder);

// A defence frozen from the player's own heroes: the saved defence team, or else the first three heroes.
std::string FreezeDefense(const PlayerProfile& profile, const std::string& playerId, std::vector<std::string> heroIds,
                          ArenaDefense& defense);

// The defence's heroes in the row's parallel lists, as the game reads a defender's team.
void ShowDefense(LadderEntry& row, const ArenaTeamCombatSnapshot& team);

// The shown row of a position; the caller's own carries its arena state.
std::shared_ptr<LadderEntry> ShownRow(FunctionCall& call, ArenaLadder& ladder, int position);

}  // namespace qv::service
