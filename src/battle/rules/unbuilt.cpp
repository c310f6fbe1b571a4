#include "battle/rules/fight_replay.h"

namespace qv {

// Until the fight runs with no window, a replay agrees with nothing, so the service pays no fight it cannot run.
FightVerdict ReplayFight(const FightSetup&, const FightLog&) { return {.logAgrees = false}; }

}  // namespace qv
