// A real fight of the game's battle scene, written down as the service receives it: what the fight was built from,
// the commands that the player gave, and what the game made of it. Watch a fight from its first turn:
//
//     game.Load("Battle");
//     FightRecorder recorder(FightKind::Stage);  // once the fight has begun
//     ... play it by taps, by hand and on auto ...
//     const RecordedFight fight = recorder.Finish();  // once it has ended
//     EXPECT_EQ(ReplayFight(fight.setup, fight.log).victory, fight.victory);
#pragma once

#include "base/lifetime.h"
#include "battle/rules/battle_types.h"
#include "battle/rules/fight_replay.h"

namespace qv {
class BattleManager;
}

namespace qv::test {

struct RecordedFight {
    FightSetup setup;
    FightLog log;
    bool victory = false;
    int actions = 0;
    int livingHeroes = 0;
    // Health taken from the enemies of every wave.
    int64_t damageDealt = 0;
    // Real time from the fight's start to the announcement of its end.
    double seconds = 0;
};

class FightRecorder {
public:
    // Waits, on the game's clock, until the battle scene's fight has begun, and freezes what it is built from: its
    // seed, the squad, what the service keeps of the signed-in player as they stand, and the stage, boss, match or
    // raid being fought.
    explicit FightRecorder(FightKind kind);

    // The commands and the outcome, once the fight has ended (after every wave).
    RecordedFight Finish() const;

private:
    RecordedFight _fight;
    // Each wave's enemies with the health they began with.
    std::vector<std::pair<BattleUnitPtr, int>> _enemies;
    void NoteEnemies();
    // What the fight stands at when a wave of it ends; the last one is the fight's outcome.
    void NoteEnd(const BattleManager& battle);
    bool _ended = false;
    Lifetime _listening;
    double _startedAt = 0;
    double _endedAt = 0;
};

}  // namespace qv::test
