// What a raid fight counted for analytics: the boss's turns, the phase it reached, how its executions were answered and
// how often each ability was cast.
#pragma once

#include "analytics/analytics_tracker.h"
#include "raid/rules/raid_fight.h"

namespace qv {

struct RaidCombatTally : RaidAbilityCounts {
    int bossTurns = 0;
    int phaseReached = 0;

    // The counts as an event's fields, with the share of executions countered (-1 without any).
    EventBody Fields() const {
        const int executions = executionCountered + executionUncountered;
        return {{"boss_turns", bossTurns},
                {"phase_reached", phaseReached},
                {"execution_countered", executionCountered},
                {"execution_uncountered", executionUncountered},
                {"execution_counter_rate",
                 executions < 1 ? -1.0 : static_cast<double>(executionCountered) / static_cast<double>(executions)},
                {"heal_block_casts", healBlockCasts},
                {"enrage_aoe_casts", enrageAoeCasts},
                {"attack_up_casts", attackUpCasts},
                {"cleanse_casts", cleanseCasts}};
    }
};

}  // namespace qv
