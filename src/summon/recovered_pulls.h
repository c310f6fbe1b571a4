// Spins that the service committed while their answer was lost, and that the economy's recovery then settled out of
// sight: the Orrery shows each once, as a recovered pull. Kept in the preference store, so that a restart keeps them.
#pragma once

#include <string>
#include <vector>

#include "core/records/roulette_records.h"

namespace qv::RecoveredPulls {

inline constexpr const char* PrefKey = "roulette_recovered_pulls_v1";
inline constexpr int MaxKept = 5;

// Keeps a committed answer for its player; the oldest goes when more than MaxKept wait.
void Keep(const std::string& playerId, const RouletteSpinResult& answer);
// Hands over, oldest first, the answers kept for the player, and forgets them.
std::vector<RouletteSpinResult> Take(const std::string& playerId);
// The screen showed this request's spin itself.
void Forget(const std::string& requestId);

}  // namespace qv::RecoveredPulls
