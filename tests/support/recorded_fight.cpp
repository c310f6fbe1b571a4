/*
 * Records a running battle by listening to it. The constructor waits for the fight, copies what it
 * was built from and subscribes to its events; from then on each change of state either notes
 * newly arrived enemies or writes down the outcome so far. Finish adds the duration and hands out
 * a copy, so it belongs after the end.
 */
#include "support/recorded_fight.h"

#include <gtest/gtest.h>

#include "arena/pvp_context.h"
#include "base/collections.h"
#include "base/time.h"
#include "battle/fight/battle_manager.h"
#include "battle/rules/fight/battle_unit.h"
#include "battle/rules/fight/targeting.h"
#include "battle/rules/fight_player.h"
#include "battle/scene/battle_session.h"
#include "battle/scene/battle_ui.h"
#include "core/definitions/hero_data.h"
#include "core/profile/current_player.h"
#include "core/profile/player_profile.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_combat_controller.h"

namespace qv::test {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kLongestWait = 60;

// Steps the application a sixtieth of a second at a time until a battle exists and has left Setup,
// and throws after 60 seconds of such steps, about 3600 of them.
BattleManager& Started() {
    for (double waited = 0; waited < kLongestWait; waited += kFrame) {
        BattleManager* battle = BattleManager::Instance();
        if (battle && battle->currentState != BattleState::Setup) return *battle;
        Application::Step(kFrame);
    }
    throw std::runtime_error("The battle scene's fight never began.");
}

}  // namespace

FightRecorder::FightRecorder(FightKind kind) {
    BattleManager& battle = Started();
    FightSetup& setup = _fight.setup;
    setup.kind = kind;
    setup.seed = battle.ChanceSeed();
    // A hero without data still takes a place, as an empty name, so the squad keeps its order and
    // length.
    for (const BattleUnitPtr& hero : battle.playerUnits) setup.squad.push_back(hero->data ? hero->data->name : "");
    // No more of the player than the service keeps with the approval, so that a field that the fight reads and the
    // service drops makes the replay part from the game.
    const auto player = CurrentPlayer::Get();
    setup.player = ProfileOf(FightPlayerOf(*player, setup.squad), player->playerId);
    if (const BattleUI* screen = Scenes::FindComponent<BattleUI>())
        setup.stageId = screen->Session().SubmittedStageId();
    if (const auto match = PvPContext::AuthoritativeArenaMatchTicket()) {
        setup.arenaAttacker = match->attacker;
        setup.arenaDefender = match->defender;
    }
    if (const RaidCombatController* raid = RaidCombatController::Active(); raid && raid->Rules()) {
        setup.raidBossId = raid->Definition()->raidId;
        setup.raidTier = static_cast<int>(raid->Rules()->Difficulty());
        setup.raidPoolHp = raid->Rules()->BossHpAtStart();
        setup.raidMaxPoolHp = raid->Rules()->MaxPoolHp();
    }
    if (BossContext::IsActive()) {
        setup.relicBossId = BossContext::SelectedBoss()->bossId;
        setup.relicBossStage = BossContext::SelectedStage();
    }
    _startedAt = Time::RealtimePrecise();
    // The handlers hold this recorder's address, so it must stay where it was built while they
    // listen.
    battle.OnBattleEnded.Subscribe(_listening, [this] { _endedAt = Time::RealtimePrecise(); });
    // The fight has already left Setup, so the enemies standing now are noted here rather than at
    // the next change of state.
    NoteEnemies();
    // A new wave sets the fight going again before its first turn.
    battle.OnStateChanged.Subscribe(_listening, [this, &battle](BattleState state) {
        if (Fight::IsTerminalState(state)) return NoteEnd(battle);
        NoteEnemies();
    });
}

void FightRecorder::NoteEnd(const BattleManager& battle) {
    _ended = true;
    // A retreat ends the fight with no announcement.
    _endedAt = Time::RealtimePrecise();
    _fight.log = battle.CommandLog();
    _fight.victory = battle.currentState == BattleState::Victory;
    _fight.actions = battle.TurnCount();
    _fight.livingHeroes = Count(Living(battle.playerUnits));
    _fight.damageDealt = 0;
    // Summed afresh over the enemies of all waves noted, so a second end does not count damage
    // twice. An enemy noted at 500 and left at 120 adds 380; one above its noted health adds 0.
    for (const auto& [enemy, startingHp] : _enemies) _fight.damageDealt += std::max(0, startingHp - enemy->currentHP);
}

void FightRecorder::NoteEnemies() {
    for (const BattleUnitPtr& enemy : BattleManager::Instance()->enemyUnits) {
        // An enemy already noted keeps its first figure; noting it again after a hit would lose
        // that damage.
        if (!FindIf(_enemies, [&](const auto& noted) { return noted.first == enemy; })) {
            _enemies.push_back({enemy, enemy->currentHP});
        }
    }
}

RecordedFight FightRecorder::Finish() const {
    // Marks the test as failed but goes on, so a record is returned even then, without an outcome.
    EXPECT_TRUE(_ended) << "the fight has not ended";
    RecordedFight fight = _fight;
    fight.seconds = _endedAt - _startedAt;
    return fight;
}

}  // namespace qv::test
