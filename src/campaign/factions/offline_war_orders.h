// War orders and faction tokens in a game without a server, by the rules that the faction screen tells the player.
// A win with no order left still clears its stage, but brings no token nearer.
#pragma once

#include "base/date_time.h"
#include "campaign/rules/stage_position.h"

namespace qv {

struct BattleResult;
struct PlayerProfile;

namespace OfflineWarOrders {

// Returns the orders and the weekly bonus that have come due. It follows from the profile's own times, so it needs no
// save.
void CatchUp(PlayerProfile& profile, DateTime now);
// Spends an order on a won faction stage, grants the tokens that this earns, and fills the result's faction fields.
void SettleVictory(PlayerProfile& profile, StagePosition won, DateTime now, BattleResult& result);

}  // namespace OfflineWarOrders
}  // namespace qv
