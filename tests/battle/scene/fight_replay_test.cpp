// Real fights of the battle scene, played by taps (by hand first, then on auto), and then again from their logs with no
// window: the replay must reach the game's own outcome.
#include "battle/rules/fight_replay.h"

#include <gmock/gmock.h>

#include "arena/pvp_context.h"
#include "battle/rules/fight/active_status_effect.h"
#include "battle/scene/battle_scene_fixture.h"
#include "events/boss/boss_context.h"
#include "events/boss/boss_database.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_combat_controller.h"
#include "raid/raid_context.h"
#include "support/recorded_fight.h"

namespace qv::test {
namespace {

class FightReplay : public BattleSceneFixture {
protected:
    // A few of the squad's turns by hand, each hero using its first skill that is ready, and then the rest on auto.
    RecordedFight Play(FightKind kind, int manualTurns) {
        FightRecorder recorder(kind);
        for (int turn = 0; turn < manualTurns && !Battle().IsOver(); ++turn) {
            AwaitInput();
            const int ready = Battle().CanUseSkill(2) ? 3 : Battle().CanUseSkill(1) ? 2 : 1;
            game.Tap("@Slot" + std::to_string(ready));
        }
        FightToTheEnd();
        return recorder.Finish();
    }

    static void ExpectTheSameOutcome(const RecordedFight& fight) {
        const FightVerdict verdict = ReplayFight(fight.setup, fight.log);
        EXPECT_TRUE(verdict.logAgrees);
        EXPECT_EQ(verdict.victory, fight.victory);
        EXPECT_EQ(verdict.actions, fight.actions);
        EXPECT_EQ(verdict.livingHeroes, fight.livingHeroes);
        EXPECT_EQ(verdict.damageDealt, fight.damageDealt);
        if (fight.actions > 0) EXPECT_GT(verdict.shortestSeconds, 0);
        EXPECT_LE(verdict.shortestSeconds, fight.seconds) << "no faster than the game could play it";
    }
};

TEST_F(FightReplay, AStagePlaysAgainToTheGamesOwnOutcome) {
    SignInOffline(30);
    Enter(3, 10);
    const RecordedFight fight = Play(FightKind::Stage, 4);
    EXPECT_EQ(fight.setup.stageId, "3-10");
    EXPECT_THAT(fight.log.commands, testing::Contains(testing::Field(&FightCommand::kind, FightCommandKind::Skill)));
    EXPECT_THAT(fight.log.commands, testing::Contains(testing::Field(&FightCommand::kind, FightCommandKind::AutoOn)));
    ExpectTheSameOutcome(fight);
}

// What the player did not do cannot be played: a skill that the hero lacks, a target that is not there, a command where
// no hero of the squad acts, a log that stops while a hero waits. A retreat ends the replay where the player left.
TEST_F(FightReplay, AForgedLogDoesNotAgreeAndARetreatStopsTheFight) {
    SignInOffline(30);
    Enter(2, 4);
    const RecordedFight fight = Play(FightKind::Stage, 3);
    const auto first =
        std::find_if(fight.log.commands.begin(), fight.log.commands.end(),
                     [](const FightCommand& command) { return command.kind == FightCommandKind::Skill; });
    ASSERT_NE(first, fight.log.commands.end());
    const size_t at = first - fight.log.commands.begin();
    const std::vector<std::pair<std::string, std::function<void(FightLog&)>>> forgeries{
        {"a skill the hero lacks", [&](FightLog& log) { log.commands[at].slot = 9; }},
        {"a target that is not there", [&](FightLog& log) { log.commands[at].target = 9; }},
        {"an action where no hero acts", [&](FightLog& log) { log.commands[at].action = -1; }},
        {"a log that stops while a hero waits", [&](FightLog& log) { log.commands.resize(at); }},
        {"a command after the end", [&](FightLog& log) { log.commands.push_back({.action = fight.actions + 5}); }},
    };
    for (const auto& [forgery, forge] : forgeries) {
        FightLog log = fight.log;
        forge(log);
        EXPECT_FALSE(ReplayFight(fight.setup, log).logAgrees) << forgery;
    }

    FightLog retreated = fight.log;
    const int leftAt = first->action + 1;
    retreated.commands.resize(at + 1);
    retreated.commands.push_back({.kind = FightCommandKind::Retreat, .action = leftAt});
    const FightVerdict verdict = ReplayFight(fight.setup, retreated);
    EXPECT_TRUE(verdict.logAgrees);
    EXPECT_FALSE(verdict.victory);
    EXPECT_EQ(verdict.actions, leftAt);
}

TEST_F(FightReplay, ARelicBossPlaysAgainToTheGamesOwnOutcome) {
    SignInOffline(60);
    BossContext::Select(BossDatabase::AllBosses().front(), 2);
    game.Load("Battle");
    const RecordedFight fight = Play(FightKind::RelicBoss, 3);
    ExpectTheSameOutcome(fight);
}

TEST_F(FightReplay, AnArenaMatchPlaysAgainToTheGamesOwnOutcome) {
    SignInOffline(60);
    const int rank = offline->GetMyLadderEntry().Result()->rank;
    PvPContext::StartLadderMatch(offline->GetLadderPage(rank - 1, 1).Result().entries.at(0));
    game.Load("Battle");
    const RecordedFight fight = Play(FightKind::Arena, 3);
    ASSERT_TRUE(fight.setup.arenaAttacker && fight.setup.arenaDefender);
    ExpectTheSameOutcome(fight);
}

TEST_F(FightReplay, ARaidAttemptPlaysAgainToTheGamesOwnOutcome) {
    SignInOnline(120);
    const RaidBossDefinition* raid = RaidBossDatabase::Default();
    RaidContext::Select(raid, 40000, RaidDifficulty::Normal, 90000);
    game.Load("Battle");
    FightRecorder recorder(FightKind::Raid);
    for (int turn = 0; turn < 3 && !Battle().IsOver(); ++turn) {
        AwaitInput();
        game.Tap("@Slot1");
    }
    game.Tap("AUTO");
    WaitUntil([] { return Battle().IsOver(); }, 600);
    game.Wait(1.5);
    const RecordedFight fight = recorder.Finish();
    EXPECT_EQ(fight.setup.raidBossId, raid->raidId);
    EXPECT_GT(fight.damageDealt, 0);
    ExpectTheSameOutcome(fight);
}

// A retreat is paid what the fight had done when the player left: in the boss's wind-up its turn has begun (the burn on
// it has ticked), after its blow the blow has struck, while a hero waits for a command that hero's turn has begun, and
// in the fight's opening nothing has; between two turns the next begins as the pause menu opens.
struct RetreatCase {
    std::string name;
    std::function<bool(const BattleManager&)> there;
    TurnPoint point;
    // Only once a burn on the boss has ticked, and then by hand.
    bool afterABurn = true;
    bool byHand = false;
};

// The boss's burn ticked as its turn began.
bool BossBurned(const BattleManager& battle) {
    const BattleUnitPtr boss = battle.GetActiveUnit();
    return boss && !boss->IsPlayer() && std::ranges::any_of(boss->statusEffects, [](const ActiveStatusEffect& effect) {
               return effect.type == StatusEffectType::Burn && effect.durationConsumedThisTurn;
           });
}

bool InTheBossesTurn(const BattleManager& battle, TurnPoint point) {
    return BossBurned(battle) && battle.TurnReached() == point;
}

class RetreatReplay : public FightReplay, public testing::WithParamInterface<RetreatCase> {};

TEST_P(RetreatReplay, ARetreatInARaidPlaysAgainToTheDamageTheGameSubmits) {
    const RetreatCase& retreat = GetParam();
    Scenes::Register("GuildRaid", [] {});
    SignInOnline(120);
    // Ignaris's second skill burns.
    profile->ownedHeroes.insert(profile->ownedHeroes.begin(), {.heroId = "Ignaris", .level = 120, .instanceId = "I-1"});
    RaidContext::Select(RaidBossDatabase::Default(), 400'000, RaidDifficulty::Normal, 900'000);
    game.Load("Battle");
    FightRecorder recorder(FightKind::Raid);
    if (!Battle().autoAttack) game.Tap("AUTO");
    bool burned = false;
    bool boss = false;
    RetreatWhen([&] {
        burned = burned || BossBurned(Battle());
        if (retreat.byHand && burned && Battle().autoAttack && Battle().GetActiveUnit()->IsPlayer()) game.Tap("AUTO");
        boss = !Battle().GetActiveUnit()->IsPlayer() && Battle().TurnReached() != TurnPoint::NotBegun;
        return retreat.there(Battle()) && (burned || !retreat.afterABurn);
    });
    const RecordedFight fight = recorder.Finish();
    ASSERT_FALSE(fight.log.commands.empty());
    const FightCommand& left = fight.log.commands.back();
    EXPECT_EQ(std::tuple(left.kind, left.point), std::tuple(FightCommandKind::Retreat, retreat.point));
    ASSERT_TRUE(RaidCombatController::LastOutcome());
    EXPECT_EQ(RaidCombatController::LastOutcome()->damageDealt, fight.damageDealt) << "what the game submits";
    ExpectTheSameOutcome(fight);

    // In the boss's turn, once begun, its start counted for something: stopped before it, the replay deals less.
    FightLog early = fight.log;
    early.commands.back().point = TurnPoint::NotBegun;
    if (boss) EXPECT_LT(ReplayFight(fight.setup, early).damageDealt, fight.damageDealt);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPhase, RetreatReplay,
    testing::Values(
        RetreatCase{"BossWindUp", [](const BattleManager& b) { return InTheBossesTurn(b, TurnPoint::Begun); },
                    TurnPoint::Begun},
        RetreatCase{"BossBlow", [](const BattleManager& b) { return InTheBossesTurn(b, TurnPoint::Acted); },
                    TurnPoint::Acted},
        RetreatCase{"HeroWaits", [](const BattleManager& b) { return b.AwaitsPlayer(); }, TurnPoint::Begun, true, true},
        RetreatCase{"Opening", [](const BattleManager& b) { return b.TurnReached() == TurnPoint::NotBegun; },
                    TurnPoint::NotBegun, false},
        // The pause menu holds the fight's clock, not its steps that take no time: the next turn begins before the
        // player has left.
        RetreatCase{"BetweenTurns", [](const BattleManager& b) { return b.TurnReached() == TurnPoint::NotBegun; },
                    TurnPoint::Begun}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
