/*
 * Plays the way from the squad screen into a battle through the real interface: a test chooses a
 * stage, opens the squad, presses the battle button and looks at the scene, the texts, the energy
 * and the requests sent. The server's answers are scripted, so a start can be refused, held open
 * or made to throw, and released after the player has moved on. Story, dungeon, faction and arena
 * starts ask through BeginBattle, while raids ask their own backend for a ticket. Scripting has to
 * come before the press that uses it.
 */
#include "prep/squad/battle_launcher.h"

#include "arena/ladder_manager.h"
#include "arena/pvp_context.h"
#include "battle/scene/battle_approval_gate.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "prep/prep_fixture.h"
#include "prep/squad/battle_start_refusal.h"
#include "raid/raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_context.h"
#include "raid/raid_manager.h"
#include "support/neutral_raid_backend.h"
#include "support/tracked_events.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Names = std::vector<std::string>;

// Each call lands in an operation that the test can answer, hold or make throw, and that remembers
// what was asked. Submitting records the damage and leaves out the party.
struct ScriptedRaid : test::NeutralRaidBackend {
    test::ScriptedOperation<RaidAttemptTicket, Names> begin;
    test::ScriptedOperation<RaidAttemptOutcome, int64_t> submit;
    test::ScriptedOperation<Names> used;

    Task<RaidAttemptTicket> BeginAttemptAsync(Names party) override { return begin.Call(party); }
    Task<RaidAttemptOutcome> SubmitAttemptAsync(int64_t damage, Names) override { return submit.Call(damage); }
    Task<Names> GetUsedHeroIdsAsync() override { return used.Call(); }
    Task<std::shared_ptr<RaidStatusView>> GetStatusAsync() override {
        return FromResult<std::shared_ptr<RaidStatusView>>({});
    }
};

class BattleLauncherTest : public test::PrepTest {
protected:
    // Returns a reference, so that scripting it changes the server's own operation and not a copy.
    // It follows the current server, so a test that replaces the server must do so first.
    auto& Begin() { return server->On(&IBackendService::BeginBattle); }
    // Refuses one start; the next is answered normally, which is what lets a retry succeed. The
    // server must be online for the start to be asked of it.
    void Refuse(std::string code) {
        server->offline = false;
        server->battleStartErrorCode = std::move(code);
        Begin().AnswerOnce(false);
    }
    // Archer_01 is the instance id sent for Diza, so this finds approvals given to her alone.
    bool IsApproved(const std::string& stageId) {
        return BattleApprovalGate::TryConsumeApproved(stageId, server->playerId, 0, {"Archer_01"}).has_value();
    }
    // The backend is put in place before the boss is selected. The test and RaidManager share it,
    // so answers can still be scripted after the screen is open.
    std::shared_ptr<ScriptedRaid> ChooseRaid() {
        auto raid = std::make_shared<ScriptedRaid>();
        RaidManager::SetBackend(raid);
        RaidContext::Select(RaidBossDatabase::Default(), 1000);
        return raid;
    }
};

TEST_F(BattleLauncherTest, TheRoadFromTheMapCostsEnergyOnceHoweverOftenBattleIsPressed) {
    Clear(1, 1);
    Open(Story(1));
    Press("@Stage_2");
    Press("@BattleButton");
    Pick("LeaderSlot", "Diza");
    // While the start is held open, the second press and the way back must both do nothing: the
    // button still reads STARTING... afterwards.
    Begin().Hang();
    Press("@BattleButton");
    Press("@BattleButton");
    Press("@Button_Back");
    EXPECT_EQ(TextAt("BattleButton"), "STARTING...");

    Begin().Release(true);
    game.UntilScene("Battle");
    EXPECT_EQ(Begin().Calls(), 1);
    // The stage costs 4, so 30 becomes 26. A charge for each press would leave 22.
    EXPECT_EQ(profile->energy, 26);
    EXPECT_TRUE(IsApproved("1-2"));
}

TEST_F(BattleLauncherTest, TooLittleEnergyStopsTheStart) {
    // One energy is missing for a stage that costs 4. The start must leave the 3 alone, bring the
    // button back and record no approval.
    profile->energy = 3;
    Choose(Story(1), 2);
    OpenSquad("Diza");
    Press("@BattleButton");
    EXPECT_TRUE(Sees("ENERGY"));
    EXPECT_EQ(TextAt("BattleButton"), "BATTLE");
    EXPECT_EQ(profile->energy, 3);
    EXPECT_FALSE(IsApproved("1-2"));
}

TEST_F(BattleLauncherTest, DungeonsFactionsAndTheServerTakeNoEnergyOnTheDevice) {
    for (const ChapterData* chapter : {Crypt(), Faction(23), Story(1)}) {
        // Crypt and faction stages are played offline, where the device would do any charging. The
        // story stage is played online, where the charge is the server's affair. In all three
        // cases the local figure must stay at 30.
        server->offline = chapter != Story(1);
        Choose(chapter, 1);
        OpenSquad("Diza");
        Press("@BattleButton");
        EXPECT_EQ(Scenes::ActiveName(), "Battle");
        EXPECT_EQ(profile->energy, 30);
    }
}

TEST_F(BattleLauncherTest, APassingFaultOffersARetryThatAsksAgain) {
    const std::pair<const char*, const char*> faults[] = {
        {"timeout", "The battle service is responding slowly"},
        {"upgrade_syncing", "Your upgrades are still syncing. Please wait a moment, then retry."}};
    for (const auto& [code, told] : faults) {
        SCOPED_TRACE(code);
        Refuse(code);
        Choose(Story(1), 2);
        OpenSquad("Diza");
        Press("@BattleButton");
        EXPECT_TRUE(Sees(told));
        Shot(std::string("squad_refused_") + code);
        // Calls add up over both faults, so the retry is measured from the count just before it.
        const int asked = Begin().Calls();
        Press("RETRY");
        EXPECT_EQ(Scenes::ActiveName(), "Battle");
        EXPECT_EQ(Begin().Calls(), asked + 1);
    }
}

TEST_F(BattleLauncherTest, AStartThatSendsNothingDoesNotRepeatTheLastError) {
    // The scripted refusal is bait. The squad has no usable hero, so no request goes out, and the
    // message must be the general one and not something worded from an error that belongs to no
    // request.
    Refuse("no_arena_attempts");
    Choose(Story(1), 2);
    OpenSquad("Nobody");
    Press("@BattleButton");
    EXPECT_TRUE(Sees("The battle could not start. Please try again."));
    EXPECT_EQ(Begin().Calls(), 0);
}

TEST_F(BattleLauncherTest, AFaultInTheStartLeavesAWayOffTheScreen) {
    // Throws when asked for the refusal's wording, so the fault strikes while an earlier failure
    // is already being handled.
    struct BrokenServer : test::ScriptedServer {
        std::string LastBattleStartErrorMessage() const override { throw std::runtime_error("broken server"); }
    };
    server = std::make_shared<BrokenServer>();
    // The new server must be signed in before the screens use it.
    test::SignIn(server, profile);
    test::ExpectError("broken server");
    Choose(Story(1), 2);
    OpenSquad("Diza");
    Begin().Throw();
    Press("@BattleButton");
    EXPECT_TRUE(test::WasLogged("[HeroSelector] Battle verification failed"));
    // The screen would be a trap if the failed start still counted as running, since the way back
    // is closed during a start.
    Press("@Button_Back");
    EXPECT_EQ(Scenes::ActiveName(), "StageSelect");
}

TEST_F(BattleLauncherTest, TheServersEnergyRefusalOffersARefillOrSaysSoOnce) {
    // Made before the first press, so that both refusals are counted.
    const test::TrackedEvents events;
    Refuse("not_enough_energy");
    Choose(Story(1), 2);
    OpenSquad("Diza");
    Press("@BattleButton");
    EXPECT_TRUE(Sees("OUT OF ENERGY"));
    // The refill offer replaces the plain message; showing both would tell the player the same
    // thing twice.
    EXPECT_FALSE(Sees("Not enough Energy."));
    EXPECT_EQ(events.Count("energy_depleted"), 1);
    Press("NOT NOW");
    EXPECT_EQ(TextAt("BattleButton"), "BATTLE");

    profile->tutorialEnergyRefillClaimed = true;  // nothing left to offer
    Refuse("not_enough_energy");
    Press("@BattleButton");
    EXPECT_TRUE(Sees("Not enough Energy."));
    // Each refusal is counted once, whether it ended in an offer or in a message: one before, two
    // now.
    EXPECT_EQ(events.Count("energy_depleted"), 2);
    EXPECT_EQ(events.Last("energy_depleted")["context"], "battle_start_server");
    EXPECT_EQ(events.Last("energy_depleted")["required"], 4);
    EXPECT_EQ(TextAt("BattleButton"), "BATTLE");
}

TEST_F(BattleLauncherTest, ARecoveredFirstVictoryLeadsOnToTheMap) {
    // This code arrives as a refusal but means that the victory is already recorded, so the player
    // goes on to the chapter's map instead of being shown an error or sent to fight again.
    Refuse("tutorial_result_recovered");
    Choose(Story(1), 1);
    OpenSquad("Diza");
    Press("@BattleButton");
    game.Wait(1);
    EXPECT_EQ(Scenes::ActiveName(), "StageSelect");
    EXPECT_EQ(CampaignContext::SelectedChapter()->chapterNumber, 1);
    EXPECT_FALSE(Sees("Tutorial could not continue"));
}

TEST_F(BattleLauncherTest, ALateApprovalIsDropped) {
    Begin().Hang();
    Choose(Story(1), 2);
    OpenSquad("Diza");
    Press("@BattleButton");
    // The account changes between the question and the answer, so the approval belongs to someone
    // who is no longer playing. It must be dropped and the button freed.
    ++server->accountGeneration;
    Begin().Release(true);
    game.Wait(0.1);
    EXPECT_EQ(TextAt("BattleButton"), "BATTLE");

    // The operation is still held from the start of the test, so this press waits as well. This
    // time the player leaves the screen, and the late approval must neither pull them into a
    // battle nor take energy.
    Press("@BattleButton");
    game.Load("MainMenu");
    Begin().Release(true);
    game.Wait(0.1);
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
    EXPECT_EQ(profile->energy, 30);
}

TEST_F(BattleLauncherTest, AnUnavailableDefenderSendsThePlayerBackToTheArena) {
    const test::TrackedEvents events;
    Own({"Zure"});
    Refuse("invalid_defender_team");
    // The tag in the rival's name must appear as plain characters, and the power with its
    // thousands separated.
    PvPContext::StartMatch({.opponentId = "rival", .displayName = "<b>Rival", .teamPower = 1200});
    OpenSquad("Diza", "Zure");
    EXPECT_TRUE(Sees("vs <b>Rival  |  Enemy 1,200 Power"));
    Shot("squad_arena");
    Press("@BattleButton");
    EXPECT_EQ(Begin().LastRequest()->stageId, "PvP_rival");
    // Zure was picked but is not sent, as the arena does not take that hero.
    EXPECT_EQ(Begin().LastRequest()->heroInstanceIds, Names{"Archer_01"});
    EXPECT_EQ(Scenes::ActiveName(), "QV_Arena_Pro");
    // The match is closed and the rival marked as unavailable, so the arena the player returns to
    // does not lead straight back to the same refusal.
    EXPECT_FALSE(PvPContext::IsActiveMatch());
    EXPECT_TRUE(LadderManager::IsAttackTargetTemporarilyUnavailable("rival"));
    EXPECT_EQ(events.Last("arena_stale_target_redirect")["error_code"], "invalid_defender_team");
    EXPECT_EQ(events.Last("arena_stale_target_redirect")["source"], "hero_select_begin");
}

// The arena's refusal is news only when it took a hero out of the party, names only those, and leaves with the screen.
TEST_F(BattleLauncherTest, TheArenaSaysWhichHeroesItTookOutOfThePartyOnlyThen) {
    // Corvin is owned but not picked, so a message that listed every hero barred from the arena
    // would name him as well and fail the check.
    Own({"Zure", "Corvin"});
    PvPContext::StartMatch({.opponentId = "rival", .displayName = "Rival", .teamPower = 1200});
    OpenSquad("Diza");
    EXPECT_FALSE(game.Sees("currently available in PvE only")) << "none of them was picked";
    EXPECT_FALSE(Toast::IsShowing());

    PvPContext::StartMatch({.opponentId = "rival", .displayName = "Rival", .teamPower = 1200});
    OpenSquad("Diza", "Zure");
    EXPECT_TRUE(Sees("Zure is currently available in PvE only. Choose another hero for Arena."));
    Shot("arena_refusal_toast");
    game.Load("MainMenu");
    game.Wait(0.1);
    EXPECT_FALSE(Toast::IsShowing()) << "it stays with its screen";
}

TEST_F(BattleLauncherTest, RefusalsAreWordedForTheChosenBattle) {
    const auto message = [](std::string code, std::string server = {}) {
        return BattleStartRefusal{code, server}.BattleStartFailureMessage();
    };
    Choose(Story(1), 2);
    // A code with wording of its own wins over the server's text, so "raw" is not shown. For
    // network_error the server's text is passed on.
    EXPECT_EQ(message("stage_locked", "raw"), "Complete the previous stage first.");
    EXPECT_EQ(message("network_error", "No route"), "Battle could not start: No route");
    // Codes are matched by case, so this is not the known timeout, and a message of blanks counts
    // as none. What remains is the general text.
    EXPECT_EQ(message("TIMEOUT", " "), "The battle could not start. Please try again.");
    Choose(Crypt(), 1);
    // The same code is worded by the selected chapter, so the choice has to be made before the
    // message is asked for.
    EXPECT_EQ(message("stage_locked"), "Clear Chapter 3-10 to unlock the Crypt.");
    Choose(Faction(25), 1);
    EXPECT_TRUE(message("invalid_stage").starts_with("Ascendant Faction Campaign"));
}

TEST_F(BattleLauncherTest, ARaidTakesAFullPartyOfHeroesThatHaveNotFought) {
    const test::TrackedEvents events;
    // Reads the button's picture anew on each call, because it changes with the party.
    const auto face = [] { return Widget(Scenes::Find("BattleButton")).With<Image>().GetSprite().Name(); };
    Own({"Ruvo", "Kragg"});
    const auto raid = ChooseRaid();
    // Until the list of used heroes arrives the party cannot be judged, and the button says that
    // it is loading. The answer then takes Ruvo out and leaves Diza alone.
    raid->used.Hang();
    raid->begin.Answer({.success = true, .ticket = "t-1", .damageCap = 500});
    OpenSquad("Diza", "Ruvo");
    EXPECT_EQ(TextAt("BattleButton"), "LOADING RAID ROSTER");
    raid->used.Release({"Ruvo"});
    game.Wait(0.1);
    Shot("squad_raid");
    // Gray, since it cannot start the attempt, and a tap says why.
    EXPECT_THAT(face(), testing::HasSubstr("gray"));
    Press("FULL RAID PARTY");
    EXPECT_TRUE(Sees("Raid attempts use a full party while three unused heroes remain."));
    EXPECT_EQ(events.Count("raid_start_block_reason"), 1);
    // The party is turned down on the device, before an attempt is asked for.
    EXPECT_EQ(raid->begin.Calls(), 0);

    Pick("SquadSlot1", "Kragg");
    EXPECT_THAT(face(), testing::Not(testing::HasSubstr("gray")));
    Press("@BattleButton");
    EXPECT_EQ(Scenes::ActiveName(), "Battle");
    EXPECT_EQ(raid->begin.LastRequest(), (Names{"Diza", "Kragg"}));
    // The cap comes from the ticket, so the battle is held to what the backend granted.
    // BeginBattle is not asked for a raid.
    EXPECT_EQ(RaidContext::DynamicDamageCap(), 500);
    EXPECT_EQ(Begin().Calls(), 0);
}

TEST_F(BattleLauncherTest, ARaidTicketGrantedAfterThePlayerLeftIsClosedWithNoDamage) {
    const auto raid = ChooseRaid();
    raid->used.Throw();
    OpenSquad("Diza");
    Press("@BattleButton");
    EXPECT_TRUE(Sees("Could not start raid attempt"));

    // The failed start before this must have freed the button, or this press would not reach the
    // backend.
    raid->begin.Hang();
    Press("@BattleButton");
    game.Load("MainMenu");
    raid->begin.Release({.success = true, .ticket = "t-1"});
    game.Wait(0.1);
    ASSERT_EQ(raid->submit.Calls(), 1);
    // The attempt was granted although nobody is there to fight it. Submitting 0 damage closes the
    // ticket instead of leaving it open, and the player stays in the main menu.
    EXPECT_EQ(raid->submit.LastRequest(), 0);
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
}

}  // namespace
}  // namespace qv
