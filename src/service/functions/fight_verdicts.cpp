/*
 * Turns a frozen fight and the commands sent for it into a verdict by running the fight again.
 * FrozenSetup rebuilds the starting state, PlayLater packs the run as work for before the lock,
 * and MillisecondsTooEarly holds the verdict's shortest time against the clock.
 */
#include "service/functions/fight_verdicts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/log.h"
#include "service/functions/frozen_fights.h"
#include "service/log_throttle.h"

namespace qv::service {
namespace {

// A client may send a fight that runs out of actions with every result: one line a second tells the operator.
void NoteActionCap(const FightVerdict& run) {
    // One throttle serves all calls. It is never deleted, so a thread still running at shutdown
    // can use it.
    static LogThrottle& throttle = *new LogThrottle;
    if (!run.actionCapReached) return;
    if (const std::optional<int64_t> held = throttle.Pass()) {
        Log::Warning("[Service] Combat action cap reached in a fight played again; resolving as defeat{}",
                     HeldBackNote(*held));
    }
}

}  // namespace

FightVerdict PlayFightAgain(const FightSetup& setup, const FightLog& log) {
    const Log::QuietInfo quiet;  // the fight's own lines are the game's, not the service's
    try {
        const FightVerdict run = ReplayFight(setup, log);
        NoteActionCap(run);
        return run;
    } catch (const std::invalid_argument& fault) {
        Log::Warning("[Service] A fight could not be set up to be played again: {}", fault.what());
        // A setup that cannot be fought becomes a verdict that disagrees with the log; other
        // exceptions pass through.
        return {.logAgrees = false};
    }
}

AheadWork PlayLater(std::string ticket, FightSetup setup, FightLog log) {
    // The work owns its inputs, since it runs after the read that found them has ended.
    return [ticket = std::move(ticket), setup = std::move(setup), log = std::move(log)] {
        return std::any(FightDecision{ticket, PlayFightAgain(setup, log)});
    };
}

FightSetup FrozenSetup(FightKind kind, const FrozenFight& fight, const std::string& playerId) {
    return {.kind = kind,
            .seed = ParseFightSeed(fight.fightSeed).value_or(0),
            .player = PlayerOf(fight, playerId),
            .squad = fight.squad};
}

// A run of at least 12.5 seconds issued at 1000 ms may end at 13500; a result at 13000 is 500 too
// early.
int64_t MillisecondsTooEarly(const FightVerdict& run, int64_t issuedMs, DateTime now) {
    const auto shortestMs = static_cast<int64_t>(std::floor(std::max(0.0, run.shortestSeconds) * 1000));
    return std::max<int64_t>(0, issuedMs + shortestMs - now.UnixMilliseconds());
}

}  // namespace qv::service
