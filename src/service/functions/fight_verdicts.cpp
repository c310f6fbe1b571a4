#include "service/functions/fight_verdicts.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/log.h"
#include "service/functions/frozen_fights.h"

namespace qv::service {

FightVerdict PlayFightAgain(const FightSetup& setup, const FightLog& log) {
    const Log::QuietInfo quiet;  // the fight's own lines are the game's, not the service's
    try {
        return ReplayFight(setup, log);
    } catch (const std::invalid_argument& fault) {
        Log::Warning("[Service] A fight could not be set up to be played again: {}", fault.what());
        return {.logAgrees = false};
    }
}

AheadWork PlayLater(std::string ticket, FightSetup setup, FightLog log) {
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

int64_t MillisecondsTooEarly(const FightVerdict& run, int64_t issuedMs, DateTime now) {
    const auto shortestMs = static_cast<int64_t>(std::floor(std::max(0.0, run.shortestSeconds) * 1000));
    return std::max<int64_t>(0, issuedMs + shortestMs - now.UnixMilliseconds());
}

}  // namespace qv::service
