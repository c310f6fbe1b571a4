// The player's battle pass season and experience, as the server or the offline game has them.
#pragma once

#include <string>

namespace qv {
struct BattlePassData;
}

namespace qv::BattlePassXpTracker {

// Starts the account's first load of the pass.
void Prewarm();
void ResetForAccountChange();
// For every victory outside the arena and the raids.
void OnBattleWon();
// Empty until the pass has been loaded.
std::string AuthoritativeSeasonId();
bool CanInteract(const BattlePassData& season);

}  // namespace qv::BattlePassXpTracker
