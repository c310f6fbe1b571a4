// The last squad that each player of the device took into a battle, kept across restarts, so that the squad screen
// opens with it once in a run, as it opens with the squad of the last battle while the game stays open.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qv::SquadMemory {

using Slots = std::array<std::string, 3>;

// Leader first; an empty id is an empty place.
void Remember(const Slots& slots);
// The current player's kept squad, the first time it is asked for in this run.
std::optional<Slots> RecallOnce();

}  // namespace qv::SquadMemory
