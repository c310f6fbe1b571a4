/*
 * Drives the battle scene from the request to start, through the fight, to the result panel and
 * the scene that follows, for campaign stages and arena matches. A fake server is told to answer,
 * refuse or hang at each step, and the tests read the panels, the profile, the requests sent and
 * the tracked events. Answers are set up before the scene asks for them, and a hung call is
 * released later to show what a late answer does. The approval gate and the ticket quarantine,
 * which the scene relies on, are also tested alone.
 */
#include "analytics/battle_telemetry.h"
#include "app/global_escape_handler.h"
#include "arena/pvp_context.h"
#include "base/time.h"
#include "battle/scene/battle_approval_gate.h"
#include "battle/scene/start/arena_match_build.h"
#include "battle_scene_fixture.h"
#include "core/definitions/hero_database.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/arena_records.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "support/fake_service_client.h"
#include "support/tracked_events.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

// The order counts: approvals are matched against the squad as a sequence, and requests are
// compared with this list element by element.
const std::vector<std::string> kSquad = {"Archer_01", "Warrior_01", "Support_01"};

class BattleWithServer : public test::BattleSceneFixture {
protected:
    BattleWithServer() { SignInOnline(40); }

    // Begin and Submit return the fake's handle for one service call, by reference, so the same
    // handle sets the answer before the fight and reads the requests after it.
    auto& Begin() { return server->On(&IBackendService::BeginBattle); }
    auto& Submit() { return server->On(&IBackendService::SubmitBattleResult); }
};

TEST(BattleApproval, ServesOnceAndOnlyTheBattleItWasGivenFor) {
    using namespace BattleApprovalGate;
    const auto note = [] { NoteApproved("1-2", "me", 4, {"a", "b"}); };
    const auto consume = [] { return TryConsumeApproved("1-2", "me", 4, {"a", "b"}); };
    note();
    EXPECT_EQ(consume(), "1-2");
    EXPECT_FALSE(consume());
    note();
    // The same two heroes in another order do not match. The failed attempt also uses the approval
    // up, which is why the right request just after it fails as well.
    EXPECT_FALSE(TryConsumeApproved("1-2", "me", 4, {"b", "a"}));
    EXPECT_FALSE(consume());
    note();
    EXPECT_FALSE(TryConsumeApproved("1-2", "me", 5, {"a", "b"}));
    note();
    // One frame longer than the approval stays fresh. Nothing else differs from the first request,
    // which was served, so age alone makes this one fail.
    Time::BeginFrame(FreshSeconds + 1);
    EXPECT_FALSE(consume());
}

TEST_F(BattleWithServer, AnApprovalFromSquadSelectionIsNotAskedForAgain) {
    // Filed under the stage, player and squad that the scene will ask for; a difference in any of
    // them would send the start to the server and make the call count 1.
    BattleApprovalGate::NoteApproved("1-2", profile->playerId, 0, kSquad);
    Enter(1, 2);
    EXPECT_EQ(Begin().Calls(), 0);
    EXPECT_FALSE(Battle().enemyUnits.empty());
}

TEST_F(BattleWithServer, ARefusedStartBlocksCombatUntilARetryIsApproved) {
    // Only the first request is refused. The error code stays set on the server, yet the retry
    // goes through, since its answer is no longer false.
    Begin().AnswerOnce(false);
    server->battleStartErrorCode = "Not_Enough_Energy";
    Enter(1, 2);
    game.UntilText("You do not have enough Energy");
    // Enemies appear only once a start is approved, so an empty list stands for blocked combat
    // here and in the tests below.
    EXPECT_TRUE(Battle().enemyUnits.empty());
    game.Wait(0.5);
    Shot("battle-refused");

    game.Tap("RETRY");
    AwaitInput();
    EXPECT_EQ(Begin().Calls(), 2);
    EXPECT_EQ(Begin().LastRequest()->heroInstanceIds, kSquad);
    EXPECT_FALSE(game.Sees("Battle could not start"));
}

// A start asked again from the scene builds the squad once the upgrades in flight are settled: here the service
// refuses a level that the game showed, and the squad fights at the level that the service freezes.
TEST_F(BattleWithServer, AStartAskedFromTheSceneBuildsTheSquadOnceTheUpgradesInFlightAreSettled) {
    namespace Queue = OptimisticUpgradeCoordinator;
    auto& heroes = server->On(&IBackendService::RequestHeroProgression);
    // Keeps the upgrade in flight: the queue has already raised the hero to 41 on the profile, but
    // nothing has confirmed it.
    heroes.Hang();
    profile->playerLevel = 60;
    profile->gold = 1'000'000;
    Queue::BeginProfile(profile);
    ASSERT_TRUE(Queue::QueueHeroProgression(*profile, "Archer_01", "", "level_up").success);
    ASSERT_EQ(profile->FindOwnedHero("Archer_01")->level, 41);

    Enter(1, 2);
    game.Wait(1);
    EXPECT_EQ(Begin().Calls(), 0) << "the start was asked before the upgrade was settled";
    auto canonical = std::make_shared<TrustedProfileSnapshot>();
    canonical->success = true;
    canonical->gold = 0;
    canonical->playerLevel = 60;
    // Copied while the profile still shows the level 41 that was refused, so the first hero has to
    // be set back to 40 by hand.
    canonical->ownedHeroes = profile->ownedHeroes;
    canonical->ownedHeroes.front().level = 40;
    // The answer carries the id of the request that hangs, so that it settles that upgrade. It is
    // a refusal that still brings a snapshot, and the snapshot's level 40 is what the squad must
    // fight at.
    heroes.Release({.requestId = heroes.LastRequest().requestId,
                    .action = "level_up",
                    .heroId = "Archer_01",
                    .trustedProfile = canonical,
                    .errorCode = "not_enough_gold"});
    AwaitInput();
    EXPECT_EQ(Begin().Calls(), 1);
    ASSERT_FALSE(Battle().playerUnits.empty());
    EXPECT_EQ(Battle().playerUnits.front()->level, 40);
}

TEST_F(BattleWithServer, AStartRefusedWhileUpgradesSyncSaysSoAndOffersARetry) {
    Begin().AnswerOnce(false);
    server->battleStartErrorCode = "upgrade_syncing";
    Enter(1, 2);
    game.UntilText("Your upgrades are still syncing. Please wait a moment, then retry.");
    EXPECT_TRUE(Battle().enemyUnits.empty());
    game.Wait(0.5);
    Shot("battle-refused-upgrades-syncing");
    game.Tap("RETRY");
    AwaitInput();
    EXPECT_EQ(Begin().Calls(), 2);
}

TEST_F(BattleWithServer, AnApprovalThatOutlivesItsSceneStartsNothing) {
    test::TrackedEvents events;
    Begin().Hang();
    Enter(1, 2);
    // Loading the scene again replaces the one that asked, while its request still hangs. The
    // approval released afterwards finds its asker gone, which the event records once.
    game.Load("Battle");
    game.Wait(0.2);
    Begin().Release(true);
    game.Wait(0.2);
    EXPECT_TRUE(Battle().enemyUnits.empty());
    EXPECT_EQ(events.Count("battle_start_continuation_discarded"), 1);
}

TEST_F(BattleWithServer, OnlyTheFirstStageMayStartWhileTheFirstBattleIsOwed) {
    // Announced before the scene loads, because the refusal logs this error. The start is turned
    // down in the game itself, so the server is never asked.
    test::ExpectError("tutorial_context_invalid");
    profile->tutorialComplete = false;
    profile->tutorialStep = TutorialState::STEP_ACTIVE;
    Enter(1, 2);
    game.UntilText("Battle could not start");
    EXPECT_EQ(Begin().Calls(), 0);
}

TEST_F(BattleWithServer, AVictoryShowsAtOnceAndItsRewardsWhenTheServerAnswers) {
    // With the answer held back, everything checked before the release is what the game does by
    // itself.
    Submit().Hang();
    const int64_t gold = profile->gold;
    Enter(1, 2);
    FightToTheEnd();
    ASSERT_EQ(Submit().Calls(), 1);
    EXPECT_EQ(Submit().LastRequest()->stageId, "1-2");
    // The result names the squad that the start was approved for, which the server holds it against.
    ASSERT_EQ(Begin().Calls(), 1);
    EXPECT_FALSE(Submit().LastRequest()->heroInstanceIds.empty());
    EXPECT_EQ(Submit().LastRequest()->heroInstanceIds, Begin().LastRequest()->heroInstanceIds);
    EXPECT_EQ(Submit().LastRequest()->livingHeroes, 3);
    EXPECT_TRUE(Submit().LastRequest()->victory);

    Submit().Release(
        {.success = true, .validated = true, .goldEarned = 777, .xpEarned = 50, .starsEarned = 3, .firstClear = true});
    game.Wait(2);
    EXPECT_TRUE(Sees("+777"));
    // Three times the 50 xp in the answer.
    EXPECT_TRUE(Sees("+150"));
    // The panel's +777 is not added to the profile: the gold earned in the answer is for show
    // here.
    EXPECT_EQ(profile->gold, gold);
}

// Reconnecting mends neither a battle that expired nor one that the service could not confirm, so only a result that
// found no answer says to reconnect.
TEST_F(BattleWithServer, AVictoryThatTheServerDoesNotSaveSaysWhyAndWhatToDo) {
    // Each row pairs an answer with a piece of the panel's text and a piece of the notice's. No
    // row sets success; the error code picks the wording.
    const struct {
        BattleResult answer;
        const char* panel;
        const char* notice;
    } cases[] = {
        {{.energyRefunded = true, .errorCode = "ticket_expired"},
         "The battle expired before it was saved. Energy restored.",
         "its energy was restored"},
        {{.errorCode = "battle_integrity_review"},
         "The server could not confirm this victory. Play it again to clear it.",
         "could not confirm this victory, so it was not saved"},
        {{.errorCode = "empty_result"}, "Reconnect before trying again", "The server did not answer"},
    };
    for (const auto& [answer, panel, notice] : cases) {
        SCOPED_TRACE(answer.errorCode);
        Submit().Answer(answer);
        Enter(1, 2);
        FightToTheEnd();
        EXPECT_TRUE(Sees("RESULT NOT SAVED"));
        EXPECT_TRUE(Sees(panel));
        EXPECT_TRUE(Sees(notice));
        // The first letter is left out so that both "Reconnect" and "reconnect" would be found.
        if (answer.errorCode != "empty_result") EXPECT_FALSE(game.Sees("econnect"));
        Shot("battle-not-saved-" + answer.errorCode);
        // The stage also has to stay uncleared for the next row to play it under the same
        // conditions.
        EXPECT_FALSE(profile->IsStageCleared("1-2"));
    }
}

TEST_F(BattleWithServer, ThePlayerMayLeaveBeforeTheAnswer) {
    Submit().Hang();
    Enter(1, 2);
    FightToTheEnd();
    game.Tap("CONTINUE");
    game.UntilScene("StageSelect");
    // The battle scene is gone by now, so the stars can reach the profile only if the result is
    // handled apart from the panel.
    Submit().Release({.success = true, .validated = true, .starsEarned = 2});
    game.Wait(0.2);
    EXPECT_EQ(profile->GetStarsForStage("1-2"), 2);
}

TEST_F(BattleWithServer, AFirstVictoryThatTheServerRecoveredLeadsOnToTheMap) {
    // A standing refusal, unlike AnswerOnce. This error code means no retry is offered: the game
    // goes to the map instead.
    Begin().Answer(false);
    server->battleStartErrorCode = "tutorial_result_recovered";
    Enter(1, 1);
    game.UntilScene("StageSelect", 1);
    EXPECT_FALSE(game.Sees("RETRY"));
}

TEST_F(BattleWithServer, TelemetryFollowsEachBattleFromItsStartToItsEnd) {
    const auto client = test::FakeServiceClient::InstallFor(profile->playerId);
    test::TrackedEvents events;
    Submit().Answer({.success = true, .validated = true, .goldEarned = 70, .starsEarned = 3});
    Enter(1, 2);
    game.Tap("@BattlePauseButton");
    // Ends the first battle without a result. It has its own start event and id, so the checks
    // below can tell it from the battle that replaces it.
    game.Tap("RESTART");
    const Json restart = events.Last("battle_exit");
    EXPECT_EQ(restart["action"], "restart");
    EXPECT_EQ(restart["last_phase"], "paused");
    EXPECT_EQ(restart["battle_id"], events.Named("battle_started").at(0)["battle_id"]);

    game.Wait(0.2);
    const std::string battleId = AnalyticsTracker::CurrentBattleId();
    EXPECT_NE(restart["battle_id"], battleId);
    FightToTheEnd();
    game.Tap("CONTINUE");
    EXPECT_EQ(Submit().LastRequest()->analyticsBattleId, battleId);
    // The last event of each name is taken, because the abandoned battle left a "battle_started"
    // of its own. It left no "battle_completed", hence the count of 1 below.
    for (const char* name :
         {"battle_started", "battle_result_presented", "battle_completed", "battle_result_continue"}) {
        EXPECT_EQ(events.Last(name)["battle_id"], battleId) << name;
        EXPECT_EQ(events.Last(name)["stage_id"], "1-2") << name;
    }
    EXPECT_EQ(events.Count("battle_completed"), 1);
    EXPECT_EQ(events.Last("battle_completed")["gold_earned"], 70);
    EXPECT_EQ(AnalyticsTracker::CurrentBattleId(), "");
}

TEST_F(BattleWithServer, AnArenaStartWithoutATicketReturnsToTheArena) {
    test::TrackedEvents events;
    // Only the opponent is given, so there is no ticket to fight under. The scene clears the match
    // as it sends the player back.
    PvPContext::StartMatch({.opponentId = "rival"});
    game.Load("Battle");
    game.UntilScene("QV_Arena_Pro");
    EXPECT_FALSE(PvPContext::IsActiveMatch());
    EXPECT_EQ(events.Last("arena_stale_target_redirect")["error_code"], "arena_ticket_missing");
}

TEST_F(BattleWithServer, TheBackKeyLeavesAnArenaMatchThatCouldNotStart) {
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    Begin().Answer(false);
    PvPContext::StartLadderMatch(std::make_shared<LadderEntry>(LadderEntry{.playerId = "rival"}));
    game.Load("Battle");
    game.UntilText("Battle could not start");
    game.Back();
    game.UntilScene("QV_Arena_Pro");
    // A match that never started must not be handed in as an attack.
    EXPECT_EQ(server->On(&IBackendService::SubmitLadderAttack).Calls(), 0);
}

class ArenaBattle : public test::BattleSceneFixture {
protected:
    // Against the opponent just above.
    void EnterMatch(int level) {
        SignInOffline(level);
        GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
        // Read before the match, since a win changes it. The page asked for starts one rank higher
        // and holds one entry: from rank 50 that is the player at 49.
        rankBefore = offline->GetMyLadderEntry().Result()->rank;
        PvPContext::StartLadderMatch(offline->GetLadderPage(rankBefore - 1, 1).Result().entries.at(0));
        game.Load("Battle");
        game.Wait(0.5);
    }

    int rankBefore = 0;
};

TEST_F(ArenaBattle, AWinTooQuickForTheLadderIsStillCounted) {
    EnterMatch(120);
    Shot("battle-arena");
    // Ends the match about half a second after loading, which is below the ladder's minimum and
    // gets logged. The win and the new rank are read only after the longer wait.
    Battle().ForceEndBattle(true);
    game.UntilText("CONTINUE");
    ASSERT_TRUE(test::WasLogged("minimum battle time"));
    game.Back();
    game.Wait(11);
    EXPECT_EQ(profile->pvpWins, 1);
    EXPECT_EQ(profile->ladderRank, rankBefore - 1);
    Shot("battle-arena-victory");

    game.Back();
    game.UntilScene("QV_Arena_Pro");
    EXPECT_FALSE(PvPContext::IsActiveMatch());
}

TEST_F(ArenaBattle, ADefeatHoldsTheRankAndReturnsByItself) {
    EnterMatch(1);
    // One blow is now enough to fell each hero, so the fight is lost quickly and by its own rules,
    // not by force.
    for (const BattleUnitPtr& hero : Battle().playerUnits) hero->currentHP = 1;
    FightToTheEnd();
    // The offline ladder answers at once; the result panel stays as it opened, under the held rank, until the return.
    EXPECT_TRUE(Sees(fmt::format("You held rank #{}.", rankBefore)));
    EXPECT_TRUE(Sees("BATTLE COMPLETE"));
    EXPECT_TRUE(Sees("Your Arena result is syncing safely in the background."));
    Shot("battle-arena-defeat");
    game.UntilScene("QV_Arena_Pro", 3);
    EXPECT_EQ(profile->pvpLosses, 1);
}

// The match starts on the offline ladder, for its ticket, and ends against the server.
TEST_F(ArenaBattle, ARetreatLeavesOnlyWhenTheServerHasOrWillGetTheDefeat) {
    EnterMatch(30);
    // Must follow EnterMatch, which signs in offline and takes the ticket from there.
    SignInOnline(30);
    auto& attack = server->On(&IBackendService::SubmitLadderAttack);
    // Two answers in order: a refusal, which keeps the player in the fight, then a timeout, after
    // which the defeat counts as saved and the player may leave.
    attack.AnswerOnce({.errorMessage = "The ladder is closed", .errorCode = "ladder_closed"});
    attack.AnswerOnce({.errorCode = "timeout"});
    game.Tap("@BattlePauseButton");
    EXPECT_FALSE(game.Sees("RESTART"));
    game.Tap("GIVE UP");
    EXPECT_TRUE(Sees("it counts as a lost attack"));
    game.Tap("YES, GIVE UP");
    game.UntilText("The ladder is closed");
    EXPECT_EQ(Time::Scale(), 0);
    // The player is still in the fight, whose log must not end it: a victory from here would be replayed as a retreat.
    const auto retreats = [](const FightLog& log) {
        return std::ranges::count(log.commands, FightCommandKind::Retreat, &FightCommand::kind);
    };
    // The retreat goes into the log that is sent, not into the battle's own. Otherwise the second
    // attempt would carry two, and the check on it below expects one.
    EXPECT_EQ(retreats(Battle().CommandLog()), 0);
    EXPECT_EQ(retreats(std::get<2>(attack.Arguments(0))), 1) << "the retreat that was sent";

    game.Tap("GIVE UP");
    game.Tap("YES, GIVE UP");
    game.UntilScene("QV_Arena_Pro");
    game.UntilText("Arena defeat saved");
    EXPECT_EQ(retreats(std::get<2>(attack.Arguments(1))), 1);
}

// Until the ladder has answered, neither the back key nor the menu's close lets the fight go on.
TEST_F(ArenaBattle, ARetreatOnItsWayHoldsThePause) {
    EnterMatch(30);
    SignInOnline(30);
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    auto& attack = server->On(&IBackendService::SubmitLadderAttack);
    // Holds the retreat between being sent and being answered, the only time at which this rule
    // matters.
    attack.Hang();
    game.Tap("@BattlePauseButton");
    game.Tap("GIVE UP");
    game.Tap("YES, GIVE UP");
    game.Back();
    game.Tap("@BattlePauseOverlay/Panel/Close");
    game.Wait(0.2);
    EXPECT_TRUE(Sees("PAUSED"));
    EXPECT_EQ(Time::Scale(), 0);
    attack.Release({.success = true});
    game.UntilScene("QV_Arena_Pro");
    // Neither the back key nor the close button sent the defeat a second time.
    EXPECT_EQ(attack.Calls(), 1);
}

TEST_F(ArenaBattle, AResultStillInTheOutboxKeepsThePanelUp) {
    EnterMatch(30);
    SignInOnline(30);
    test::TrackedEvents events;
    server->ladderResultPending = true;
    server->On(&IBackendService::SubmitLadderAttack).Answer({.errorCode = "timeout"});
    Battle().ForceEndBattle(true);
    game.UntilText("still syncing. You can safely continue.");
    // Longer than the 3 seconds in which a settled defeat returns by itself, so a panel still
    // there to be tapped shows that a pending result does not.
    game.Wait(5);
    EXPECT_EQ(events.Last("arena_result_settlement_deferred")["error_code"], "timeout");
    game.Tap("CONTINUE");
    game.UntilScene("QV_Arena_Pro");
}

TEST_F(ArenaBattle, AnAnswerThatComesAfterThePlayerHasLeftShowsNothing) {
    EnterMatch(30);
    SignInOnline(30);
    auto& attack = server->On(&IBackendService::SubmitLadderAttack);
    attack.Hang();
    EndWaves({true});
    game.Wait(0.5);
    // Leaves while the attack hangs. The refusal released later has no panel to appear on, and its
    // message must not turn up in the arena either.
    game.Tap("CONTINUE");
    game.UntilScene("QV_Arena_Pro");
    attack.Release({.errorMessage = "The ladder is closed", .errorCode = "ladder_closed"});
    game.Wait(0.5);
    EXPECT_TRUE(test::WasLogged("stale result presentation was skipped"));
    EXPECT_FALSE(game.Sees("The ladder is closed"));
}

TEST_F(ArenaBattle, ATicketWhosePowerNoLongerAddsUpIsSetAside) {
    test::TrackedEvents events;
    EnterMatch(30);
    // Copied before the reload, because the redirect drops the match that holds it.
    const std::string ticket = PvPContext::AuthoritativeArenaMatchTicket()->ticket;
    // An arena approval is filed under "PvP_" and the opponent's id, where a stage would give
    // "1-2".
    BattleApprovalGate::NoteApproved("PvP_" + PvPContext::Opponent()->opponentId, profile->playerId, 0, kSquad);
    // As if the hero had been rebalanced since the ticket was signed.
    const_cast<HeroData*>(HeroDatabase::GetById(kSquad[0]))->baseAttack *= 2;
    game.Load("Battle");
    game.UntilScene("QV_Arena_Pro", 1);
    game.UntilText("Opponents were refreshed");
    EXPECT_TRUE(ArenaTicketQuarantine::IsArenaTicketQuarantined(ticket));
    EXPECT_EQ(events.Last("arena_stale_target_redirect")["error_code"], "arena_attacker_power_mismatch");
    // The event names the ticket by its hash, not by the ticket itself.
    EXPECT_EQ(events.Last("arena_attacker_power_mismatch_quarantined")["ticket_hash"],
              ArenaTicketQuarantine::ArenaTicketDiagnosticHash(ticket));
}

TEST(ArenaQuarantine, ForgetsItsOldestTicketWhenFull) {
    using namespace ArenaTicketQuarantine;
    EXPECT_FALSE(QuarantineArenaTicket(""));
    // Fills every place, so tickets set aside by earlier tests are pushed out and "0" is the
    // oldest.
    for (size_t i = 0; i < MaxQuarantinedArenaTickets; ++i) EXPECT_TRUE(QuarantineArenaTicket(std::to_string(i)));
    // A ticket already held is turned down and keeps its place: "0" is still the first to go when
    // one more arrives, and "1" stays.
    EXPECT_FALSE(QuarantineArenaTicket("0"));
    EXPECT_TRUE(QuarantineArenaTicket("one more"));
    EXPECT_FALSE(IsArenaTicketQuarantined("0"));
    EXPECT_TRUE(IsArenaTicketQuarantined("1"));
}

}  // namespace
}  // namespace qv
