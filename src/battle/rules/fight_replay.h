// What a player did in a fight, and the fight played again from it with no window.
//
// The game writes down each command as the player gives it (a skill and its target, auto play turned on or off) and
// sends the log with the result. The service plays the same fight again from the approval's seed, the player it froze
// at the start, the encounter and that log, and what its own run decides (victory, actions, heroes alive, damage) is
// what it pays. Both programs run one fight code, so an honest log gives the same run on both.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/enum.h"
#include "base/record.h"
#include "core/records/arena_records.h"

namespace qv {

struct PlayerProfile;

QV_ENUM(FightCommandKind, Skill, AutoOn, AutoOff, Retreat);

// How far the turn of an action had gone: not begun yet, begun (its burns and heals ticked and what fires at a turn's
// start fired), or its actor's blow struck and the turn not yet passed on. A retreat in the middle of a turn is paid
// what the turn had done by then.
QV_ENUM(TurnPoint, NotBegun, Begun, Acted);

// One thing the player did. `action` is the fight's action count (`TurnCount`) at the moment it was given, so that a
// replay gives it at the same point of the fight. The fight writes the log itself as each action is decided: a skill
// that the player used, automatic play from the first action that it decided (AutoOn) and until the player's next
// command (AutoOff, at that command's action), and the player leaving the fight (Retreat) before it ended.
struct FightCommand {
    FightCommandKind kind = FightCommandKind::Skill;
    int action = 0;
    // The skill's place in the acting hero's list of skills (the bar shows them in that order).
    int slot = 0;
    // The chosen target's place on the side the skill aims at (enemies for a hostile skill, heroes for a friendly
    // one), as the current wave lists them; -1 when none was chosen.
    int target = -1;
    // A retreat's: how far its action's turn had gone when the player left. Logs written before it was kept read
    // NotBegun, where their replay stopped.
    TurnPoint point = TurnPoint::NotBegun;

    QV_RECORD(kind, action, slot, target, point)
};

// Sent with a result as "fightLog". A fight starts on manual play unless its first command turns auto on. Its seed is
// the approval's "fightSeed", a decimal text of 64 bits (a JSON number would lose some of them).
struct FightLog {
    int version = 1;
    std::vector<FightCommand> commands;

    QV_RECORD(version, commands)
};

QV_ENUM(FightKind, Stage, RelicBoss, Arena, Raid);

// Everything a fight is built from. Only the fields of its kind are read.
struct FightSetup {
    FightKind kind = FightKind::Stage;
    // The approval's seed: the fight draws every chance from a stream of its own seeded with it.
    uint64_t seed = 0;
    // The player as the fight began (heroes, gear, talents, skill and leader levels), which the squad's numbers come
    // from. Never null.
    std::shared_ptr<const PlayerProfile> player;
    // Hero ids, the leader first.
    std::vector<std::string> squad;

    // Stage: the approved stage id (story, hard, faction or a dungeon's, which carries its week).
    std::string stageId;
    // RelicBoss: the boss and its stage.
    std::string relicBossId;
    int relicBossStage = 0;
    // Arena: both frozen teams of the match; the attacker is the player's squad.
    std::optional<ArenaTeamCombatSnapshot> arenaAttacker;
    std::optional<ArenaTeamCombatSnapshot> arenaDefender;
    // Raid: the boss, its tier and the pool's hit points when the attempt began, and the pool's full hit points as the
    // attempt's authorization gave them (below 1: the tier's own), which the boss's phases follow.
    std::string raidBossId;
    int raidTier = 0;
    int64_t raidPoolHp = 0;
    int64_t raidMaxPoolHp = 0;
};

struct FightVerdict {
    // False when the log could not be played: a command at an action where no hero of the squad could act, a skill
    // that was not ready, a target that is not there. Nothing is paid for such a log.
    bool logAgrees = true;
    bool victory = false;
    int wavesCleared = 0;
    // The fight's action count at its end, as `TurnCount` gives it.
    int actions = 0;
    int livingHeroes = 0;
    // The fight ran out of actions before either side fell, which ends it as a defeat.
    bool actionCapReached = false;
    // Health taken from the enemies; a raid's pool loses this much.
    int64_t damageDealt = 0;
    // The least time, in seconds, that the fight takes to play at the fastest speed a player may choose.
    double shortestSeconds = 0;
};

// A seed as the approval writes it: decimal digits of 64 bits. Nothing for any other text.
std::optional<uint64_t> ParseFightSeed(std::string_view text);
std::string FightSeedText(uint64_t seed);

// Plays the fight that `setup` describes with the commands of `log`, on its own virtual time. Never throws for a log
// that does not agree; throws std::invalid_argument for a setup that names nothing fightable.
FightVerdict ReplayFight(const FightSetup& setup, const FightLog& log);

}  // namespace qv
