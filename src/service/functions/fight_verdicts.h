// The fight that a result reports, played again by the service from what its start froze and the commands that the
// game sent. The run decides what a result pays; the numbers that the game reports are only checked against it.
//
// A run takes milliseconds, many times a function's own rules, so it runs before the frame locks the player
// (`FunctionEntry::ahead`): on what was committed, outside the player's lock, the single writer and the rules lock,
// so that no other player's write waits for it and the fights of many players are played at once. A fight draws its
// chances from its own seed, runs on its own clock and reads only definitions, which are loaded before the service
// answers its first call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/date_time.h"
#include "battle/rules/fight_replay.h"
#include "service/functions/function.h"

namespace qv::service {

class Transaction;
struct FrozenFight;

// What the run of one result decided, for the locked run of that result to use.
struct FightDecision {
    std::string ticket;  // the approval whose fight was run
    FightVerdict run;
};

// The run of the fight that `setup` describes with `log`; a setup that names nothing fightable agrees with nothing.
// Any thread may call it, with or without the rules lock. The fight's own Info lines are not logged; its warnings are.
FightVerdict PlayFightAgain(const FightSetup& setup, const FightLog& log);

// The run of that ticket's fight as a function's work ahead of the lock: it answers the `FightDecision`.
AheadWork PlayLater(std::string ticket, FightSetup setup, FightLog log);

// The frozen part of a setup: the seed, the squad and the player.
FightSetup FrozenSetup(FightKind kind, const FrozenFight& fight, const std::string& playerId);

// The setup of the fight that a player has open under that ticket, as its start froze it; nothing for another ticket
// or one that froze nothing. A stage's battle (story, hard, dungeon, faction or relic boss), an arena match and a
// raid attempt each have their own.
std::optional<FightSetup> StageFightSetup(Transaction& store, const std::string& playerId, const std::string& ticket);
std::optional<FightSetup> ArenaFightSetup(Transaction& store, const std::string& playerId, const std::string& ticket);
std::optional<FightSetup> RaidFightSetup(Transaction& store, const std::string& playerId, const std::string& ticket);

// How long before the end of the run's shortest play the result came, on the service's clock from the approval's
// issue: 0 once that much time has passed.
int64_t MillisecondsTooEarly(const FightVerdict& run, int64_t issuedMs, DateTime now);

}  // namespace qv::service
