// Unlocks, without a tap, every hero of whom the player holds enough shards.
#pragma once

#include <string>
#include "base/event.h"

namespace qv {

class HeroAutoActivation {
public:
    // Raised with the id of each hero unlocked.
    static Event<std::string>& HeroActivated();

    // Starts a check unless one is running, and returns at once.
    static void CheckNow();
};

}  // namespace qv
