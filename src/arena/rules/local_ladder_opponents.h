// The generated defenders of a ladder: the whole offline ladder, and the service's until enough players have joined.
// The same hero table gives the same ones on every device.
#pragma once

#include <vector>

#include "core/records/arena_records.h"

namespace qv {

class LocalLadderOpponents {
public:
    // False while there is no hero that the arena accepts; defences are then left empty.
    static bool HasHeroes();
    // The strongest first.
    static std::vector<LadderEntry> Generate(int count);
    // Recomputes the row's power, after drawing a new defence if this build cannot field the stored one.
    static void Repair(LadderEntry& row);
};

}  // namespace qv
