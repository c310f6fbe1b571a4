// A fight for the service's tests of what a result pays: the fight that a start froze, played on automatic play from
// its first action by the service's own run, with the log of commands that the game would send and what it would
// report. The service is checked against itself here. That its run agrees with the game's is for the fights of the real
// scene (support/recorded_fight.h), retreats made from the pause menu among them, and for the online journeys, which
// start a battle with upgrades still queued.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "battle/rules/fight_replay.h"
#include "core/records/battle_records.h"
#include "service/functions/fight_verdicts.h"
#include "service/store/store.h"

namespace qv::test {

struct Fought {
    FightLog log;
    FightVerdict run;

    // The time the fight takes at the fastest speed a player may choose.
    TimeSpan Length() const { return TimeSpan::FromSeconds(run.shortestSeconds); }
};

inline FightLog OnAutoFromTheStart() { return {.commands = {{.kind = FightCommandKind::AutoOn}}}; }

inline Fought FightOnAuto(const FightSetup& setup) {
    FightLog log = OnAutoFromTheStart();
    return {log, service::PlayFightAgain(setup, log)};
}

// The open fight of that kind under that ticket, fought on automatic play.
template <class SetupOf>
Fought FightOnAuto(service::Store& store, const std::string& player, const std::string& ticket, SetupOf setupOf) {
    const std::optional<FightSetup> setup = setupOf(*store.BeginRead(), player, ticket);
    EXPECT_TRUE(setup) << "no fight was frozen under " << ticket;
    return setup ? FightOnAuto(*setup) : Fought{};
}

// The result that the game reports for a stage's fight that it played.
inline BattleSubmission ReportOf(const BattleSubmission& start, const std::string& ticket, const Fought& fought) {
    BattleSubmission report = start;
    report.victory = fought.run.victory;
    report.turnsTaken = fought.run.actions;
    report.livingHeroes = fought.run.livingHeroes;
    report.clientElapsedMs = static_cast<int>(fought.run.shortestSeconds * 1000);
    report.ticket = ticket;
    report.fightLog = fought.log;
    return report;
}

}  // namespace qv::test
