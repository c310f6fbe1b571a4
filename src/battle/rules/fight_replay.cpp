// A fight played again from its log, on its own clock, as fast as the fight allows.
#include "battle/rules/fight_replay.h"

#include <stdexcept>

#include "arena/rules/arena_combat_team_factory.h"
#include "base/collections.h"
#include "battle/rules/campaign_boss_mechanics.h"
#include "battle/rules/enemy_wave_builder.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/boss_ability_runner.h"
#include "battle/rules/fight/fight.h"
#include "battle/rules/fight/targeting.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/owned_hero.h"
#include "core/definitions/skill_data.h"
#include "core/profile/player_profile.h"
#include "events/boss/boss_database.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_database.h"
#include "raid/rules/raid_fight.h"

namespace qv {
namespace {

// Far more steps than the action cap lets a fight take.
constexpr int kMostSteps = 1'000'000;

// Places come from the log and can be any number, so one outside the side answers null instead of
// being used as an index.
BattleUnitPtr At(const BattleUnits& side, int place) {
    return place >= 0 && place < Count(side) ? side[place] : nullptr;
}

// The fight, which gives each of the log's commands where the player gave it. Automatic play is switched as the log
// says when a hero's turn begins; a skill is used once the hero waits for it and the input lock has run out.
class ReplayedFight final : public Fight {
public:
    explicit ReplayedFight(const FightLog& log) : _commands(log.commands) {}

    bool Broken() const { return _broken; }
    bool Left() const { return _left; }
    bool Unplayed() const { return _next < _commands.size(); }
    bool CapReached() const { return _capReached; }

    // True when the replay can go no further: the log broke, or the player left here, as far into the turn as the
    // game had gone.
    bool Stopped() {
        const FightCommand* command = Next();
        // A retreat logged for action 12 at point 2 takes effect once TurnCount() is 12 and
        // TurnReached() is at least 2, or as soon as the count passes 12. The command is not
        // consumed, so Unplayed() stays true after it.
        if (command && command->kind == FightCommandKind::Retreat &&
            (command->action < TurnCount() || (command->action == TurnCount() && command->point <= TurnReached()))) {
            _left = true;
        }
        return _broken || _left;
    }

    // The hero waits: the log's next command must be for this action.
    void GiveCommand() {
        const FightCommand* command = Next();
        // A waiting hero with no command left, or with one meant for another action, shows that
        // the log and the fight have parted.
        if (!command || command->action != TurnCount()) return Break();
        switch (command->kind) {
            case FightCommandKind::AutoOn: autoAttack = true; break;
            case FightCommandKind::AutoOff: autoAttack = false; break;
            case FightCommandKind::Retreat: _left = true; return;
            case FightCommandKind::Skill:
                if (!UseLoggedSkill(*command)) return Break();
        }
        // Reached only when the command was carried out; a retreat or a failed skill returns
        // earlier and stays the next command.
        ++_next;
    }

protected:
    // The verdict tells it; a line for every such result would be a hostile log's to write.
    void TurnCapReached() const override { _capReached = true; }

    // Consumes only the switches of automatic play that belong to this action. With AutoOff and
    // then Skill logged for action 5, AutoOff is applied here, and Skill stays for GiveCommand
    // once the hero waits for input.
    void PlayerTurnBeginning(BattleUnit&) override {
        while (const FightCommand* command = Next()) {
            // A command for an action that no hero of the squad took.
            if (command->action < TurnCount()) return Break();
            // The command belongs to a later action, so it waits.
            if (command->action > TurnCount()) return;
            if (command->kind == FightCommandKind::AutoOn) {
                autoAttack = true;
            } else if (command->kind == FightCommandKind::AutoOff) {
                autoAttack = false;
            } else {
                return;
            }
            ++_next;
        }
    }

private:
    // Null once the log is used up. The pointer stays valid because the commands are not changed
    // after construction.
    const FightCommand* Next() const { return _next < _commands.size() ? &_commands[_next] : nullptr; }

    void Break() { _broken = true; }

    // Slot, readiness and target are checked before the skill is used, and false makes the caller
    // break the replay. An enemy target is handed over through SelectTarget, which has to come
    // before UseSkill because that takes only the slot.
    bool UseLoggedSkill(const FightCommand& command) {
        const BattleUnitPtr hero = GetActiveUnit();
        const SkillData* skill = hero ? hero->GetSkill(command.slot) : nullptr;
        if (!skill || !CanUseSkill(command.slot)) return false;
        if (skill->targetType == TargetType::SingleAlly) {
            const BattleUnitPtr ally = At(playerUnits, command.target);
            return ally && ally->IsAlive() && UseSkillOnAlly(command.slot, ally);
        }
        if (skill->targetType == TargetType::SingleEnemy) {
            const BattleUnitPtr enemy = At(enemyUnits, command.target);
            if (!enemy || !enemy->IsAlive()) return false;
            SelectTarget(enemy);
        } else if (command.target != -1) {
            // The game names no target for a skill that chooses its own.
            return false;
        }
        return UseSkill(command.slot);
    }

    std::vector<FightCommand> _commands;
    size_t _next = 0;
    bool _broken = false;
    bool _left = false;
    // Mutable because the hook that sets it is const.
    mutable bool _capReached = false;
};

// What a fight is built from, whatever its kind.
struct Encounter {
    // Fought in order by one and the same fight. There must be at least one, since the start takes
    // the front.
    std::vector<BattleUnits> waves;
    EncounterRules rules;
    // Called once the fight of a wave has started.
    std::function<void(Fight&, size_t wave)> onWave;
    // Set for an arena match, whose teams are frozen.
    std::optional<BattleUnits> arenaSquad;
};

// The squad as the frozen profile owns it.
std::vector<OwnedHero> SquadOf(const FightSetup& setup) {
    std::vector<OwnedHero> squad;
    for (const std::string& heroId : setup.squad) {
        const HeroData* hero = HeroDatabase::GetById(heroId);
        const OwnedHeroData* owned = FindBy(setup.player->ownedHeroes, &OwnedHeroData::heroId, heroId);
        // A hero without a definition or not owned by the profile is left out, and stars below 1
        // count as 1.
        if (hero && owned) squad.push_back({.data = hero, .level = owned->level, .stars = std::max(1, owned->stars)});
    }
    return squad;
}

// Drives one fight through the waves of an encounter and sums it up in a verdict. It keeps a
// reference to the setup, which must outlive it, and serves for a single Play, because the enemies
// noted and the broken flag are not reset.
class Replay {
public:
    Replay(const FightSetup& setup, const FightLog& log) : _setup(setup), _fight(log) {
        _fight.player = setup.player;
        _fight.speedMultiplier = Fight::FASTEST_SPEED;
        // The seed is set before any wave starts, so that the whole fight runs from it.
        _fight.Seed(setup.seed);
        // The handler keeps `this`, so a Replay must stay where it was built. Its answer is what
        // ends the loop in PlayWave.
        _fight.OnBattleEnded.Subscribe(kForever, [this](bool victory) { _waveWon = victory; });
    }

    Fight& Battle() { return _fight; }

    FightVerdict Play(Encounter encounter) {
        int cleared = 0;
        for (size_t wave = 0; wave < encounter.waves.size(); ++wave) {
            if (!Start(encounter, wave)) break;
            if (encounter.onWave) encounter.onWave(_fight, wave);
            // Noted after the hook, so that a change the hook makes to an enemy's health does not
            // count as damage.
            NoteStartingHealth(_fight.enemyUnits);
            if (!PlayWave()) break;
            ++cleared;
        }
        // Commands left over after the fight contradict it: a log of three commands for a fight
        // that ended after two does not agree. A player who left is exempt, since the retreat
        // itself is never consumed.
        if (!_fight.Left() && _fight.Unplayed()) _broken = true;
        return Verdict(cleared, Count(encounter.waves));
    }

private:
    // Answers true or throws. Later waves go on in the running fight; the first one starts it, in
    // the arena way when an arena squad is set.
    bool Start(const Encounter& encounter, size_t wave) {
        if (wave > 0) {
            _fight.StartNextWave(encounter.waves[wave]);
            return true;
        }
        if (!encounter.arenaSquad) {
            _fight.StartBattle(SquadOf(_setup), encounter.waves.front(), encounter.rules);
            return true;
        }
        std::string error;
        if (_fight.TryStartArenaBattle(*encounter.arenaSquad, encounter.waves.front(), {}, error)) return true;
        throw std::invalid_argument(error);
    }

    void NoteStartingHealth(const BattleUnits& enemies) {
        // Holding the units keeps those of earlier waves available for the damage sum.
        for (const BattleUnitPtr& enemy : enemies) _enemies.push_back({enemy, enemy->currentHP});
    }

    bool PlayWave() {
        // Without the reset, the result of the wave before would end this one at once.
        _waveWon.reset();
        for (int steps = 0; !_waveWon; ++steps) {
            // Asked before every step, so a retreat is noticed when it falls due. The step limit
            // ends a fight that never finishes, and only that limit marks the replay as broken
            // here.
            if (steps > kMostSteps || _fight.Stopped()) {
                _broken = _broken || steps > kMostSteps;
                return false;
            }
            // A command is given only when a hero waits, automatic play is off and input is open;
            // otherwise the clock moves on. No time passes after a command, so switching automatic
            // play on is seen at the next check.
            if (_fight.AwaitsPlayer() && !_fight.autoAttack && _fight.IsPlayerInputReadyForInput()) {
                _fight.GiveCommand();
                continue;
            }
            _fight.Advance(_fight.NextPause());
        }
        return *_waveWon;
    }

    FightVerdict Verdict(int cleared, int waves) const {
        int64_t damage = 0;
        // An enemy going from 500 health to 120 adds 380. One that ends above its starting health
        // adds 0 instead of lowering the sum.
        for (const auto& [enemy, startingHp] : _enemies) damage += std::max(0, startingHp - enemy->currentHP);
        // Both flags count: the fight's own for commands that did not fit, and this one for
        // leftover commands or too many steps.
        return {.logAgrees = !_broken && !_fight.Broken(),
                .victory = cleared == waves && !_fight.Left(),
                .wavesCleared = cleared,
                .actions = _fight.TurnCount(),
                .livingHeroes = Count(Living(_fight.playerUnits)),
                .actionCapReached = _fight.CapReached(),
                .damageDealt = damage,
                .shortestSeconds = _fight.RealNow()};
    }

    const FightSetup& _setup;
    ReplayedFight _fight;
    std::optional<bool> _waveWon;
    std::vector<std::pair<BattleUnitPtr, int>> _enemies;
    bool _broken = false;
};

Encounter StageEncounter(const FightSetup& setup) {
    const std::optional<StageChoice> choice = StageChoice::ForBattleStage(setup.stageId);
    if (!choice) throw std::invalid_argument("No stage is named " + setup.stageId + ".");
    const EnemyWaveBuilder builder(*choice, SquadOf(setup), setup.player.get());
    Encounter encounter{.rules = builder.ResolveEncounterRules()};
    for (int wave = 0; wave < builder.GetWaveCount(); ++wave) {
        encounter.waves.push_back(builder.BuildEnemyUnitsForWave(wave));
    }
    // Shared because the turn handler needs the mechanics long after this function has returned.
    auto mechanics = std::make_shared<CampaignBossMechanics>(*choice);
    encounter.onWave = [mechanics](Fight& fight, size_t wave) {
        // All waves run in the same fight, so subscribing again for the second would call the
        // mechanics twice on each turn.
        if (wave > 0) return;
        fight.OnTurnStart.Subscribe(kForever,
                                    [mechanics, &fight] { mechanics->TryAttachCampaignBossMechanics(fight); });
    };
    return encounter;
}

Encounter RelicBossEncounter(const FightSetup& setup) {
    const BossDefinition* boss = BossDatabase::GetById(setup.relicBossId);
    if (!boss || setup.relicBossStage < 1) throw std::invalid_argument("No relic boss is named " + setup.relicBossId);
    Encounter encounter{.waves = BuildRelicBossWaves(*boss, setup.relicBossStage, SquadOf(setup)),
                        .rules = {.bossElement = boss->element}};
    encounter.onWave = [boss, last = encounter.waves.size() - 1](Fight& fight, size_t wave) {
        // The abilities start only with the last wave, whose first enemy is taken to be the boss.
        if (wave == last) BossAbilityRunner::Spawn(fight, *boss, fight.enemyUnits.front());
    };
    return encounter;
}

// Both teams as the match froze them.
Encounter ArenaEncounter(const FightSetup& setup) {
    if (!setup.arenaAttacker || !setup.arenaDefender) throw std::invalid_argument("A match needs both its teams.");
    const ArenaTeamBuild attackers = ArenaCombatTeamFactory::TryBuildTeam(*setup.arenaAttacker, true);
    if (!attackers) throw std::invalid_argument(attackers.error);
    const ArenaTeamBuild defenders = ArenaCombatTeamFactory::TryBuildTeam(*setup.arenaDefender, false);
    if (!defenders) throw std::invalid_argument(defenders.error);
    // The defenders form the only wave. Setting the arena squad is what makes Start choose the
    // arena path.
    return {.waves = {defenders.units}, .arenaSquad = attackers.units};
}

// The boss whose hit points are the pool's as the attempt began, with the raid's rules.
Encounter RaidEncounter(const FightSetup& setup) {
    const RaidBossDefinition* raid = RaidBossDatabase::GetById(setup.raidBossId);
    if (!raid || setup.raidPoolHp < 1) throw std::invalid_argument("No raid is named " + setup.raidBossId + ".");
    // Any tier other than Hard is played as Normal.
    const RaidDifficulty tier =
        setup.raidTier == static_cast<int>(RaidDifficulty::Hard) ? RaidDifficulty::Hard : RaidDifficulty::Normal;
    const int64_t maxPoolHp = setup.raidMaxPoolHp;
    const BattleUnitPtr boss = BuildRaidBoss(*raid, tier, maxPoolHp, setup.raidPoolHp);
    // The raid's rules need the running fight, so the hook builds them into this shared slot. The
    // hook belongs to the encounter, which keeps them alive while Play runs.
    auto rules = std::make_shared<std::optional<RaidFight>>();
    return {.waves = {{boss}}, .onWave = [raid, boss, tier, maxPoolHp, rules](Fight& fight, size_t) {
                rules->emplace(fight, *raid, boss, tier, maxPoolHp);
            }};
}

}  // namespace

// A setup that cannot be staged throws std::invalid_argument, while a log that does not fit its
// fight comes back as a verdict whose logAgrees is false.
FightVerdict ReplayFight(const FightSetup& setup, const FightLog& log) {
    if (!setup.player) throw std::invalid_argument("A fight needs the player it was fought by.");
    Replay replay(setup, log);
    switch (setup.kind) {
        case FightKind::Stage: return replay.Play(StageEncounter(setup));
        case FightKind::RelicBoss: return replay.Play(RelicBossEncounter(setup));
        case FightKind::Arena: return replay.Play(ArenaEncounter(setup));
        case FightKind::Raid: return replay.Play(RaidEncounter(setup));
    }
    // Reached when the kind holds a number that matches none of the four cases.
    throw std::invalid_argument("No such kind of fight.");
}

}  // namespace qv
