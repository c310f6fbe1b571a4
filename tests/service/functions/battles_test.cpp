#include "app/game_services.h"
#include "base/scope_exit.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/current_player.h"
#include "core/records/battle_records.h"
#include "fought.h"
#include "function_fixture.h"
#include "progression/rules/battle_pass_season.h"
#include "service/functions/battle_pass.h"
#include "service/functions/battle_tickets.h"
#include "service/functions/frozen_fights.h"
#include "service/functions/verdict_tally.h"

namespace qv::test {
namespace {

const std::vector<std::string> kSquad{"Archer_01", "Warrior_01", "Support_01"};

class BattlesTest : public FunctionTest {
protected:
    BattlesTest() {
        ChangeProfile([](PlayerProfile& profile) {
            profile.tutorialComplete = true;  // the tutorial's first battle is free (below)
            for (const std::string& id : kSquad) profile.ownedHeroes.push_back({.heroId = id, .instanceId = id + "-1"});
        });
    }

    Json Begin(const std::string& stageId, std::vector<std::string> squad = kSquad) {
        return Call("BeginBattle", ToJson(BattleSubmission{.stageId = stageId, .heroInstanceIds = std::move(squad)}));
    }
    BattleSubmission Result(const Json& approval, bool victory, int living = 3) {
        return {.stageId = approval["stageId"].AsString(),
                .heroInstanceIds = kSquad,
                .victory = victory,
                .turnsTaken = 9,
                .livingHeroes = living,
                .ticket = approval["ticket"].AsString()};
    }
    BattleResult Submit(const BattleSubmission& result) { return CallFor<BattleResult>("SubmitBattleResult", result); }
    // The game's fight of the approval on automatic play, and its report once the fight could have been played.
    BattleSubmission Played(const Json& approval, test::Fought* fought = nullptr) {
        const test::Fought played =
            FightOnAuto(*store, player, approval["ticket"].AsString(), service::StageFightSetup);
        if (fought) *fought = played;
        now = now + played.Length();
        return ReportOf(Result(approval, played.run.victory), approval["ticket"].AsString(), played);
    }
    BattleResult Win(const std::string& stageId) { return Submit(Played(Begin(stageId))); }
};

TEST_F(BattlesTest, AnApprovedVictoryChargesTheStageOnceAndGrantsItsClearOnce) {
    const int energy = Profile().energy;
    const Json approval = Begin("1-1");
    ASSERT_TRUE(approval["success"].AsBool()) << approval.Dump();
    EXPECT_EQ(approval["ticket"].AsString().size(), 32u);
    EXPECT_TRUE(approval["serverPartySnapshotId"].AsString().starts_with("sha256:"));
    EXPECT_EQ(approval["energy"].AsInt(), energy - 4);

    test::Fought fought;
    const BattleSubmission won = Played(approval, &fought);
    ASSERT_TRUE(fought.run.victory) << "the squad should win 1-1 on automatic play";
    const BattleResult result = Submit(won);
    ASSERT_TRUE(result.success && result.validated) << result.errorCode;
    EXPECT_EQ(result.starsEarned, fought.run.livingHeroes);
    EXPECT_TRUE(result.firstClear);
    EXPECT_GT(result.goldEarned, 0);
    EXPECT_EQ(result.tutorialAdvanceToStep, 50);
    ASSERT_TRUE(result.trustedProfile);
    EXPECT_EQ(result.trustedProfile->gold, result.goldEarned);
    EXPECT_EQ(Profile().GetStarsForStage("1-1"), fought.run.livingHeroes);

    // A result sent again, even from a journal that stamped it anew, is answered as before and grants nothing more.
    const int64_t gold = Profile().gold;
    BattleSubmission resent = won;
    resent.analyticsResultSubmittedClientUtc = "2026-12-29T10:00:00Z";
    BattleResult again = Submit(resent);
    EXPECT_TRUE(again.alreadyProcessed);
    again.alreadyProcessed = false;
    EXPECT_EQ(ToJsonText(again), ToJsonText(result));
    EXPECT_EQ(Profile().gold, gold);
}

// A ticket stored with its verdict inside it, as tickets were kept before their verdicts had a table of their own,
// is still settled: its result sent again gets that verdict and grants nothing.
TEST_F(BattlesTest, ATicketThatCarriesItsOwnVerdictIsStillSettled) {
    const Json approval = Begin("1-1");
    const BattleSubmission won = Result(approval, true);
    service::OpenBattle kept;
    {
        auto tx = store->Begin();
        kept = *service::LoadOpenBattle(*tx, player);
        kept.verdict = R"({"success":true,"validated":true,"stageId":"1-1","goldEarned":77})";
        service::SaveOpenBattle(*tx, player, kept);
        tx->Commit();
    }
    const int64_t gold = Profile().gold;
    const BattleResult again = Submit(won);
    EXPECT_TRUE(again.alreadyProcessed);
    EXPECT_EQ(again.goldEarned, 77);
    EXPECT_EQ(Profile().gold, gold);
}

// The device does not count its missions or its pass experience online: the service counts them from the victories
// it settles, once a victory.
TEST_F(BattlesTest, AVictoryCountsTheDaysMissionsAndThePassOnce) {
    const BattlePassData* season = service::ServiceBattlePassSeason();
    ASSERT_TRUE(season);
    const BattleSubmission won = Played(Begin("1-1"));
    const BattleResult result = Submit(won);
    ASSERT_TRUE(result.success) << result.errorCode;
    const auto counted = [&] {
        const PlayerProfile profile = Profile();
        return std::tuple(profile.GetMissionProgress("Mission_Daily_WinBattles"),
                          profile.GetMissionProgress("Mission_Daily_ClearStages"),
                          profile.GetMissionProgress("Mission_Daily_EarnGold"), profile.battlePassXp);
    };
    EXPECT_EQ(counted(), std::tuple(1, 1, result.goldEarned, season->xpPerBattleWin));
    EXPECT_TRUE(Submit(won).alreadyProcessed);
    EXPECT_EQ(counted(), std::tuple(1, 1, result.goldEarned, season->xpPerBattleWin));
    // A defeat counts nothing.
    Submit(Result(Begin("1-2"), false));
    EXPECT_EQ(counted(), std::tuple(1, 1, result.goldEarned, season->xpPerBattleWin));
}

TEST_F(BattlesTest, AStartAskedAgainIsTheSameBattleAndAnotherReplacesIt) {
    const Json first = Begin("1-1");
    const int energy = Profile().energy;
    // The fight's seed is a decimal text of 64 bits, and the start asked again is the same fight.
    const std::string seed = first["fightSeed"].AsString();
    ASSERT_FALSE(seed.empty());
    EXPECT_EQ(std::to_string(std::stoull(seed)), seed);
    EXPECT_EQ(Begin("1-1")["ticket"].AsString(), first["ticket"].AsString());
    EXPECT_EQ(Begin("1-1")["fightSeed"].AsString(), seed);
    EXPECT_EQ(Profile().energy, energy);

    // Long after, the same start is a new battle, paid again.
    now = now + service::kBattleStartRepeatWindow + TimeSpan::FromSeconds(1);
    const Json later = Begin("1-1");
    EXPECT_NE(later["ticket"].AsString(), first["ticket"].AsString());
    EXPECT_NE(later["fightSeed"].AsString(), seed);
    EXPECT_EQ(Profile().energy, energy - 4);

    const Json other = Begin("1-1", {"Archer_01"});
    ASSERT_TRUE(other["success"].AsBool());
    EXPECT_NE(other["ticket"].AsString(), first["ticket"].AsString());
    EXPECT_EQ(Submit(Result(first, true)).errorCode, "invalid_ticket");
}

// The game starts the tutorial's first battle from the boot, with no squad screen to pay for it, so online as offline
// it costs nothing; once it is won, or the tutorial is over, stage 1-1 costs what it costs.
TEST_F(BattlesTest, TheTutorialsFirstBattleCostsNoEnergy) {
    ChangeProfile([](PlayerProfile& profile) {
        profile.tutorialComplete = false;
        profile.tutorialStep = 1;
    });
    const int energy = Profile().energy;
    const Json first = Begin("1-1");
    ASSERT_TRUE(first["success"].AsBool()) << first.Dump();
    EXPECT_EQ(first["energy"].AsInt(), energy);
    now = now + service::kBattleTicketLifetime + TimeSpan::FromSeconds(1);
    EXPECT_FALSE(Submit(Result(first, false)).energyRefunded);  // nothing to give back
    EXPECT_EQ(Profile().energy, energy);

    ChangeProfile([](PlayerProfile& profile) { profile.tutorialStep = 50; });
    EXPECT_EQ(Begin("1-1")["energy"].AsInt(), energy - 4);
}

// The service pays its own run of the fight, from what the start froze and the commands that the game sent: a result
// whose report or log its run does not reach is refused, settles its ticket and pays nothing.
TEST_F(BattlesTest, AResultIsPaidForTheServicesOwnRunOfItsFightAlone) {
    ChangeProfile([](PlayerProfile& profile) { profile.energy = 100; });
    const int64_t gold = Profile().gold;
    const auto verdict = [&](auto change) {
        const Json approval = Begin("1-1");
        BattleSubmission report = Played(approval);
        change(report);
        const BattleResult answer = Submit(report);
        EXPECT_TRUE(service::LoadOpenBattle(*store->Begin(), player)->IsSettled()) << answer.errorCode;
        return answer.errorCode;
    };
    // A claim with no commands at all, as a client without the game sends it.
    const std::string claimed = verdict([](BattleSubmission& r) {
        r.fightLog = {};
        r.victory = true, r.turnsTaken = 1, r.livingHeroes = 1;
    });
    EXPECT_TRUE(claimed == "invalid_victory" || claimed == "battle_integrity_review") << claimed;
    EXPECT_EQ(verdict([](BattleSubmission& r) { r.turnsTaken += 1; }), "battle_integrity_review");
    EXPECT_EQ(verdict([](BattleSubmission& r) { r.livingHeroes = r.livingHeroes == 1 ? 2 : 1; }),
              "battle_integrity_review");
    EXPECT_EQ(verdict([](BattleSubmission& r) {
                  r.fightLog.commands.push_back({.kind = FightCommandKind::Skill, .action = 9999, .slot = 1});
              }),
              "battle_integrity_review");
    EXPECT_EQ(Profile().gold, gold);
    EXPECT_FALSE(Profile().IsStageCleared("1-1"));

    // A lone hero of level 1 loses the last stage of the story, whatever the game claims.
    ChangeProfile([](PlayerProfile& profile) {
        for (int chapter = 1; chapter <= 9; ++chapter) {
            for (int stage = 1; stage <= 10; ++stage)
                profile.clearedStages.push_back(fmt::format("{}-{}", chapter, stage));
        }
        std::erase(profile.clearedStages, "9-10");
    });
    const Json hopeless = Begin("9-10", {"Archer_01"});
    ASSERT_TRUE(hopeless["success"].AsBool()) << hopeless.Dump();
    const test::Fought lost = FightOnAuto(*store, player, hopeless["ticket"].AsString(), service::StageFightSetup);
    ASSERT_FALSE(lost.run.victory);
    now = now + lost.Length();
    BattleSubmission claim = ReportOf(Result(hopeless, true), hopeless["ticket"].AsString(), lost);
    claim.heroInstanceIds = {"Archer_01"};
    claim.victory = true, claim.livingHeroes = 1;
    EXPECT_EQ(Submit(claim).errorCode, "invalid_victory");
    EXPECT_EQ(Profile().gold, gold);
}

// The operator sees every verdict that a result of an open battle gets, each under its own code, a defeat's too.
TEST_F(BattlesTest, EveryVerdictOnAResultIsCountedForTheOperator) {
    ChangeProfile([](PlayerProfile& profile) { profile.energy = 100; });
    const auto count = [](std::string_view code) {
        return service::FightVerdictCount(service::JudgedFight::Stage, code);
    };
    const struct {
        const char* code;
        std::function<void(BattleSubmission&, DateTime&)> change;
    } cases[] = {
        {"paid", [](BattleSubmission&, DateTime&) {}},
        {"ticket_expired", [](BattleSubmission&, DateTime& now) { now = now.AddDays(2); }},
        {"request_mismatch", [](BattleSubmission& r, DateTime&) { r.stageId = "1-2"; }},
        {"request_mismatch", [](BattleSubmission& r, DateTime&) { r.victory = false, r.stageId = "1-2"; }},
        {"invalid_team", [](BattleSubmission& r, DateTime&) { r.heroInstanceIds = {"Archer_01"}; }},
        {"invalid_victory", [](BattleSubmission& r, DateTime&) { r.livingHeroes = 0; }},
        {"invalid_telemetry", [](BattleSubmission& r, DateTime&) { r.victory = false, r.livingHeroes = -1; }},
        {"battle_integrity_review", [](BattleSubmission& r, DateTime&) { r.turnsTaken += 1; }},
        {"battle_result_too_early", [](BattleSubmission&, DateTime& now) { now = now.AddSeconds(-5); }},
    };
    for (const auto& c : cases) {
        const uint64_t before = count(c.code);
        BattleSubmission report = Played(Begin("1-1"));
        c.change(report, now);
        const std::string code = Submit(report).errorCode;
        EXPECT_EQ(code.empty() ? "paid" : code, c.code);
        EXPECT_EQ(count(c.code), before + 1) << c.code;
        now = now.AddMinutes(1);
    }
}

// A result that comes sooner than its fight could be played, on the service's clock from the approval, is asked for
// again after the wait; the battle stays open meanwhile, and the same result then pays.
TEST_F(BattlesTest, AResultSoonerThanItsFightCouldBePlayedIsAskedForAgain) {
    const Json approval = Begin("1-1");
    const test::Fought fought = FightOnAuto(*store, player, approval["ticket"].AsString(), service::StageFightSetup);
    ASSERT_TRUE(fought.run.victory);
    ASSERT_GT(fought.run.shortestSeconds, 1);
    const BattleSubmission report = ReportOf(Result(approval, true), approval["ticket"].AsString(), fought);
    const Json early = Call("SubmitBattleResult", ToJson(report));
    EXPECT_EQ(early["errorCode"].AsString(), "battle_result_too_early");
    EXPECT_NEAR(early["retryAfterMs"].AsInt64(), fought.run.shortestSeconds * 1000, 1);
    EXPECT_FALSE(service::LoadOpenBattle(*store->Begin(), player)->IsSettled());

    now = now + fought.Length() - TimeSpan::FromSeconds(1);
    EXPECT_NEAR(Call("SubmitBattleResult", ToJson(report))["retryAfterMs"].AsInt64(), 1000, 1);
    now = now + TimeSpan::FromSeconds(1);
    const BattleResult paid = Submit(report);
    EXPECT_TRUE(paid.validated) << paid.errorCode;
    EXPECT_TRUE(Profile().IsStageCleared("1-1"));
}

// The fight that the service plays again is the one that began: an upgrade bought meanwhile changes nothing in it.
TEST_F(BattlesTest, AStartFreezesTheSquadAsItWas) {
    ChangeProfile([](PlayerProfile& profile) {
        profile.ownedHeroes.push_back({.heroId = "Mage_01", .instanceId = "Mage_01-1"});
        profile.SetSkillLevel("Archer_01", 1, 3);
        profile.SetSkillLevel("Mage_01", 1, 4);
    });
    const Json approval = Begin("1-1");
    ChangeProfile([](PlayerProfile& profile) {
        profile.FindOwnedHero("Archer_01")->level = 30;
        profile.SetSkillLevel("Archer_01", 1, 5);
    });
    const std::optional<service::FrozenFight> fight =
        service::LoadFrozenFight(*store->Begin(), service::kStageFights, player, approval["ticket"].AsString());
    ASSERT_TRUE(fight);
    EXPECT_EQ(fight->fightSeed, approval["fightSeed"].AsString());
    EXPECT_EQ(fight->squad, kSquad);
    const std::shared_ptr<const PlayerProfile> frozen = service::PlayerOf(*fight, player);
    EXPECT_EQ(frozen->ownedHeroes.size(), 3u);  // the squad's alone
    EXPECT_EQ(frozen->FindOwnedHero("Archer_01")->level, 1);
    EXPECT_EQ(frozen->GetSkillLevel("Archer_01", 1), 3);
    EXPECT_FALSE(frozen->FindOwnedHero("Mage_01"));
    EXPECT_EQ(frozen->GetSkillLevel("Mage_01", 1), 1);
    // The run is the same whatever the player became since.
    const test::Fought first = FightOnAuto(*store, player, approval["ticket"].AsString(), service::StageFightSetup);
    ChangeProfile([](PlayerProfile& profile) {
        for (OwnedHeroData& hero : profile.ownedHeroes) hero.level = 60, hero.stars = 6;
    });
    const test::Fought again = FightOnAuto(*store, player, approval["ticket"].AsString(), service::StageFightSetup);
    EXPECT_EQ(std::tuple(again.run.victory, again.run.actions, again.run.livingHeroes, again.run.damageDealt),
              std::tuple(first.run.victory, first.run.actions, first.run.livingHeroes, first.run.damageDealt));
    // Another ticket's fight is none.
    EXPECT_FALSE(service::LoadFrozenFight(*store->Begin(), service::kStageFights, player, "forged"));
}

// Giving up sends a defeat with no one standing, one turn and one millisecond, as the battle scene does.
TEST_F(BattlesTest, AGivenUpBattleIsSettledAndFreesTheNextStart) {
    const Json approval = Begin("1-1");
    BattleSubmission gaveUp = Result(approval, false, 0);
    gaveUp.turnsTaken = 1;
    gaveUp.clientElapsedMs = 1;
    EXPECT_TRUE(Submit(gaveUp).validated);
    EXPECT_TRUE(service::LoadOpenBattle(*store->Begin(), player)->IsSettled());
    const Json next = Begin("1-1");
    EXPECT_TRUE(next["success"].AsBool());
    EXPECT_NE(next["ticket"].AsString(), approval["ticket"].AsString());
}

// Giving up sends a defeat with heroes still standing: it settles the battle, and the next start is free to go.
TEST_F(BattlesTest, ADefeatOrAGiveUpSettlesTheBattleAndGrantsNothing) {
    const int64_t gold = Profile().gold;
    const BattleResult gaveUp = Submit(Result(Begin("1-1"), false, 3));
    EXPECT_TRUE(gaveUp.success && gaveUp.validated) << gaveUp.errorCode;
    EXPECT_EQ(gaveUp.goldEarned, 0);
    EXPECT_EQ(Profile().gold, gold);
    EXPECT_FALSE(Profile().IsStageCleared("1-1"));
    EXPECT_TRUE(service::LoadOpenBattle(*store->Begin(), player)->IsSettled());
    EXPECT_TRUE(Win("1-1").validated);
}

TEST_F(BattlesTest, RefusesStartsThatThePlayerCannotMake) {
    EXPECT_EQ(Begin("")["errorCode"].AsString(), "invalid_request");
    EXPECT_EQ(Begin("12-99")["errorCode"].AsString(), "invalid_stage");
    // An arena start without the arena capability stamp (tests in arena_test.cpp).
    EXPECT_EQ(Begin("PvP_someone")["errorCode"].AsString(), "arena_ticket_schema_unsupported");
    EXPECT_EQ(Begin("1-5")["errorCode"].AsString(), "stage_locked");
    EXPECT_EQ(Begin("Hard_1-1")["errorCode"].AsString(), "stage_locked");
    EXPECT_EQ(Begin("1-1", {"Mage_01"})["errorCode"].AsString(), "invalid_team");
    EXPECT_EQ(Begin("1-1", {"Archer_01", "Archer_01"})["errorCode"].AsString(), "invalid_team");
    EXPECT_EQ(Begin("1-1", {})["errorCode"].AsString(), "invalid_team");

    ChangeProfile([&](PlayerProfile& profile) {
        profile.energy = 3;
        profile.lastEnergyRegenUtc = now.ToIso();
    });
    EXPECT_EQ(Begin("1-1")["errorCode"].AsString(), "not_enough_energy");
    now = now.AddSeconds(360);  // one point comes back
    EXPECT_TRUE(Begin("1-1")["success"].AsBool());
    EXPECT_EQ(Profile().energy, 0);
}

// A relic boss's stage opens once the stage before it is cleared, as its stage screen shows, and is known by one id:
// another spelling of its number would be a stage never cleared, whose first clear pays again and whose id the
// profile keeps however long it is.
TEST_F(BattlesTest, ARelicBossStageOpensInItsOrderUnderItsOwnIdAlone) {
    ChangeProfile([](PlayerProfile& profile) {
        profile.energy = 100;
        profile.playerLevel = 60;
        for (int stage = 1; stage <= 3; ++stage) {
            profile.clearedStages.push_back(fmt::format("Boss_IceGolem_{}", stage));
            profile.SetStarsForStage(fmt::format("Boss_IceGolem_{}", stage), 3);
        }
    });
    EXPECT_EQ(Begin("Boss_IceGolem_5")["errorCode"].AsString(), "stage_locked");
    for (const char* other : {"Boss_IceGolem_04", "Boss_IceGolem_+4", "Boss_IceGolem_ 4", "Boss_IceGolem_4 ",
                              "Boss_IceGolem_03", "Boss_IceGolem_0000000000000000000000000000003"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(Begin(other)["errorCode"].AsString(), "invalid_stage");
        EXPECT_EQ(
            Call("RequestSweep", ToJson(SweepRequest{.requestId = other, .stageId = other, .count = 1}))["errorCode"]
                .AsString(),
            "invalid_stage");
    }
    EXPECT_TRUE(Begin("Boss_IceGolem_4")["success"].AsBool());
}

// Talents count in a fight once the player's faction campaign is open, and the game fights with them: the service's
// run, from what the start froze, does too, whoever the process's own player is (the service has none), so that an
// honest result of a talented squad is the game's and is paid.
TEST_F(BattlesTest, ATalentedSquadIsFoughtAgainWithItsTalentsAsTheGameFoughtIt) {
    ChangeProfile([](PlayerProfile& profile) {
        profile.energy = 100;
        profile.factionCampaignEnabled = true;
        for (const std::string& id : kSquad) {
            for (const HeroTalentNodeDefinition& node : HeroTalentSystem::Definitions())
                HeroTalentSystem::SetRank(profile, id, node.tree, node.nodeIndex, HeroTalentSystem::MaxRank);
        }
    });
    const Json approval = Begin("1-1");
    ASSERT_TRUE(approval["success"].AsBool()) << approval.Dump();
    const std::string ticket = approval["ticket"].AsString();
    const test::Fought onTheService = FightOnAuto(*store, player, ticket, service::StageFightSetup);

    // The game's fight: online, its signed-in player is the whole profile.
    static std::shared_ptr<PlayerProfile> signedIn;
    signedIn = std::make_shared<PlayerProfile>(Profile());
    CurrentPlayer::Supply([] { return signedIn; }, [] { return false; });
    const ScopeExit restored([] { CurrentPlayer::Supply(&GameServices::Player, &GameServices::IsOffline); });
    FightSetup setup = *service::StageFightSetup(*store->BeginRead(), player, ticket);
    setup.player = signedIn;
    const test::Fought inTheGame = FightOnAuto(setup);
    auto untalented = std::make_shared<PlayerProfile>(*signedIn);
    untalented->heroTalentLevels.clear();
    setup.player = untalented;
    ASSERT_NE(FightOnAuto(setup).run.shortestSeconds, inTheGame.run.shortestSeconds) << "the talents change the fight";

    EXPECT_EQ(onTheService.run.actions, inTheGame.run.actions);
    EXPECT_EQ(onTheService.run.livingHeroes, inTheGame.run.livingHeroes);
    EXPECT_EQ(onTheService.run.shortestSeconds, inTheGame.run.shortestSeconds);
    now = now + inTheGame.Length();
    const BattleResult result = Submit(ReportOf(Result(approval, inTheGame.run.victory), ticket, inTheGame));
    EXPECT_TRUE(result.success && result.validated) << result.errorCode;
}

TEST_F(BattlesTest, RefusesResultsThatNoFightOfTheApprovedSquadCouldReachAndSpendsTheirTicket) {
    ChangeProfile([](PlayerProfile& profile) { profile.energy = 100; });
    const auto refusal = [&](auto change) {
        BattleSubmission result = Result(Begin("1-1"), true);
        change(result);
        return Submit(result).errorCode;
    };
    EXPECT_EQ(refusal([](auto& r) { r.ticket.clear(); }), "missing_ticket");
    EXPECT_EQ(refusal([](auto& r) { r.ticket = "forged"; }), "invalid_ticket");
    EXPECT_EQ(refusal([](auto& r) { r.stageId = "1-2"; }), "request_mismatch");
    EXPECT_EQ(refusal([](auto& r) { r.heroInstanceIds = {"Archer_01"}; }), "invalid_team");
    EXPECT_EQ(refusal([](auto& r) { r.livingHeroes = 4; }), "invalid_victory");
    EXPECT_EQ(refusal([](auto& r) { r.livingHeroes = 0; }), "invalid_victory");
    EXPECT_EQ(refusal([](auto& r) { r.turnsTaken = 0; }), "invalid_victory");
    EXPECT_EQ(refusal([](auto& r) { r.serverPartySnapshotId = "sha256:" + std::string(64, '0'); }), "request_mismatch");
    EXPECT_EQ(refusal([](auto& r) { r.victory = false, r.livingHeroes = -1; }), "invalid_telemetry");
    EXPECT_FALSE(Profile().IsStageCleared("1-1"));

    // The refused ticket settles nothing, and the next start is a new battle.
    const Json approval = Begin("1-1");
    BattleSubmission cheat = Result(approval, true, 9);
    EXPECT_EQ(Submit(cheat).errorCode, "invalid_victory");
    EXPECT_EQ(Submit(cheat).errorCode, "invalid_victory");  // the same verdict again
    EXPECT_NE(Begin("1-1")["ticket"].AsString(), approval["ticket"].AsString());
}

TEST_F(BattlesTest, AResultADayTooLateGivesTheEnergyBack) {
    const Json approval = Begin("1-1");
    const int energy = Profile().energy;
    now = now + service::kBattleTicketLifetime + TimeSpan::FromSeconds(1);
    const BattleResult late = Submit(Result(approval, true));
    EXPECT_EQ(late.errorCode, "ticket_expired");
    EXPECT_TRUE(late.energyRefunded);
    EXPECT_EQ(Profile().energy, energy + 4);
    EXPECT_FALSE(Profile().IsStageCleared("1-1"));
}

}  // namespace
}  // namespace qv::test
