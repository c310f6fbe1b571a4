// War orders and faction tokens, by the rules that the faction screen tells the player: the device keeps them with
// these offline, and the service online. A win with no order left still clears its stage, but brings no token nearer.
#pragma once

#include "base/date_time.h"
#include "campaign/rules/stage_position.h"

namespace qv {

struct BattleResult;
struct PlayerProfile;

namespace WarOrders {

// Returns the orders and the weekly bonus that have come due. It follows from the profile's own times, so it needs no
// save.
void CatchUp(PlayerProfile& profile, DateTime now);
// Spends an order on a won faction stage, grants the tokens that this earns, and fills the result's faction fields.
void SettleVictory(PlayerProfile& profile, StagePosition won, DateTime now, BattleResult& result);

}  // namespace WarOrders
}  // namespace qv
