/*
 * Fights small battles and checks the two records of each: a JSON line in a local log file and an
 * analytics event. The fixture gives every test its own data folder, starts battles with one hero
 * against one goblin, and reads the whole log again whenever lines are wanted. A battle's line is
 * written once its end is certain, so most tests differ in how they end it. The last test does the
 * same in the full game, driven by a script of taps.
 */
#include "analytics/balance_telemetry.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "analytics/analytics_consent.h"
#include "analytics/balance/balance_log.h"
#include "analytics/telemetry_fixture.h"
#include "arena/pvp_context.h"
#include "base/data_assets.h"
#include "base/strings.h"
#include "battle/rules/stage_data.h"
#include "campaign/campaign_context.h"
#include "campaign/rules/chapter_data.h"
#include "engine/scene/application.h"
#include "engine/scene/scenes.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "platform/data_folder.h"
#include "support/game_test.h"
#include "support/test_battle.h"

namespace qv::test {
namespace {

// A line that does not parse fails the test but is still kept as a null value, so the counts stay
// true. Before the first write there is no file to open, and the list is empty.
std::vector<Json> Lines() {
    std::vector<Json> lines;
    std::ifstream file(BalanceLog::GetPath());
    for (std::string line; std::getline(file, line);) {
        const auto json = Json::Parse(line);
        EXPECT_TRUE(json) << line;
        lines.push_back(json.value_or(Json()));
    }
    return lines;
}

class BalanceTest : public BattleTest {
protected:
    BalanceTest() {
        // The folder "new" does not exist yet, so the first write has to create it.
        DataFolder::Set(folder.Path() + "/new");
        BalanceTelemetry::InstallQuitHook();
        battle.autoAttack = true;
    }

    // Only the number of waves matters here. They stay empty because the tests hand the enemies to
    // the battle themselves.
    static void SelectStage(int chapter, int stage, int waves) {
        CampaignContext::SelectChapter(DataAssets::Keep(ChapterData{.chapterNumber = chapter}));
        CampaignContext::SelectStage(
            DataAssets::Keep(StageData{.stageNumber = stage, .waves = std::vector<EnemyWave>(waves)}));
    }

    void Start(const std::string& heroName = "Diza") {
        battle.StartBattle({Recruit(HeroWith(heroName, {.attack = 400}))},
                           {MakeEnemy("Goblin", {.hp = 500, .attack = 10})});
    }

    static Texts Results() {
        Texts results;
        for (const Json& line : Lines()) results.push_back(line["result"].AsString());
        return results;
    }

    TempFolder folder;
    TrackedEvents events;
};

TEST_F(BalanceTest, AWonThreeWaveStageWritesExactlyOneValidLine) {
    SelectStage(1, 10, 3);
    // The name puts a quote, a backslash and three control characters into the JSON. The first two
    // must survive, and each control character becomes a space.
    Start("Di\"za\\\t\x01\n");
    // Plays the first two waves and brings on the next after each; the third is played below. The
    // average speed of 90 fits a first goblin of speed 100: (100 + 50 + 120) / 3.
    for (const int speed : {50, 120}) {
        ASSERT_TRUE(PlayOut());
        battle.StartNextWave({MakeEnemy("Goblin", {.hp = 500, .attack = 10, .speed = speed})});
    }
    BalanceTelemetry::NoteSpeedChanged(2);
    ASSERT_TRUE(PlayOut());
    // Quitting also writes an unfinished battle, so this shows that a finished one is not written
    // again.
    Application::Shutdown();

    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const Json& line = lines[0];
    EXPECT_TRUE(Has(line, {{"result", "win"},
                           {"mode", "campaign"},
                           {"waves", 3},
                           {"enemiesKilled", 3},
                           {"bossId", "chapter_boss_1"},
                           {"enemySpeedMin", 50},
                           {"enemySpeedAvg", 90},
                           {"speedMax", 2},
                           {"campaignBalanceRevision", BalanceTelemetry::CampaignBalanceRevision},
                           {"bossBalanceRevision", Json()},
                           {"res", Json::Object()}}));
    EXPECT_EQ(line["party"].At(0)["hero"], "Di\"za\\   ");
    EXPECT_EQ(line["party"].At(0)["talentRanks"].Size(), 18u);
    EXPECT_EQ(line["enemies"].At(2)["w"], 2);
    ASSERT_EQ(line["perUnit"].Size(), 4u);
    // Three goblins of 500 health make 1500: a blow counts for no more than the health it takes.
    // The four units are these three and the hero.
    EXPECT_TRUE(Has(line["perUnit"].At(1), {{"p", 1}, {"dd", 1500}, {"casts", line["autoCasts"]}}));
    EXPECT_TRUE(Has(line["skillUse"].At(0), {{"p", 1}, {"dmg", 1500}}));

    ASSERT_EQ(events.Count("balance_battle"), 1);
    EXPECT_TRUE(Has(events.Last("balance_battle"),
                    {{"turns", line["turns"]}, {"skill_use_v1", line["skillUse"].Dump()}, {"ctr_heroes", -1}}));
}

TEST_F(BalanceTest, AVictoryOfUnknownLengthIsHeldUntilThePlayerLooksAway) {
    BossContext::Select(DataAssets::Keep(BossDefinition{.bossId = "IceGolem"}), 2);
    Start();
    // Losing the focus in the middle of the fight must write nothing; only after a victory does it
    // settle the result.
    Application::SetFocused(false);
    Application::SetFocused(true);
    ASSERT_TRUE(PlayOut());
    // With no stage selected the number of waves is unknown, and another might follow, so the win
    // is held back.
    EXPECT_EQ(Results(), Texts{});
    BalanceTelemetry::RecordCombatStatGuard("Diza", "level", "0", "1");
    EXPECT_TRUE(Has(events.Last("combat_stat_guard"), {{"context_active", false}, {"mode", "unbound"}}));

    Application::SetFocused(false);
    EXPECT_EQ(Results(), Texts{"win"});
    EXPECT_TRUE(Has(events.Last("balance_battle"), {{"boss_id", "IceGolem"},
                                                    {"boss_stat_mul", 1.35f},
                                                    {"boss_balance_rev", BalanceTelemetry::BossBalanceRevision},
                                                    {"campaign_balance_rev", Json()}}));
}

TEST_F(BalanceTest, AnUnfinishedBattleIsWrittenHoweverItIsLeft) {
    Scenes::Register("Hub", [] {});
    Start();
    // Starting over an unfinished battle closes the first one as "abandoned". The retreat ends the
    // second, and the change of scene the third.
    Start();
    BalanceTelemetry::EndWithResult("retreat");
    Start();
    Scenes::Load("Hub");
    StepFrames(2);

    EXPECT_EQ(Results(), (Texts{"abandoned", "retreat", "abandoned"}));
    EXPECT_TRUE(Has(Lines().back(), {{"mode", "other"}, {"ctxMissing", "chapter_and_stage_null"}}));
}

// The 30 falls inside the named cast and the 100 names the skill itself, so the skill gets 130.
// The 4 comes after the cast has ended and counts for the goblin alone, making 134. The 1000 has
// no dealer, so it shows only in what the hero took: 1134.
TEST_F(BalanceTest, NamedCastsAndLingeringDamageGoToTheirSkills) {
    Start();
    BalanceTelemetry::RecordNamedCast(Enemy(), "Boss:Quake");
    battle.TriggerAttackEvent(Enemy(), Hero(), 30);
    BalanceTelemetry::EndNamedAction(Enemy());
    battle.TriggerAttackEvent(Enemy(), Hero(), 4);
    BalanceTelemetry::RecordSupplementalDamage(&Enemy(), Hero(), 100, "Boss:Quake");
    BalanceTelemetry::RecordSupplementalDamage(nullptr, Hero(), 1000);
    BalanceTelemetry::EndWithResult("");

    const Json line = Lines().at(0);
    EXPECT_EQ(line["skillUse"].Dump(), R"([{"caster":"Goblin","p":0,"skill":"Boss:Quake","casts":1,"dmg":130}])");
    EXPECT_TRUE(Has(line["perUnit"].At(0), {{"dd", 134}}));
    EXPECT_TRUE(Has(line["perUnit"].At(1), {{"dt", 1134}}));
}

TEST_F(BalanceTest, TheLogNeedsNoConsentAndNamesNoOpponent) {
    AnalyticsConsent::SetOptIn(false);
    PvPContext::StartMatch({.opponentId = "rival-7"});
    Start();
    ASSERT_TRUE(PlayOut());
    BalanceTelemetry::RecordSpend("skill", "SkillTomeRare", 2, 5'000'000'000);

    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The opponent's id appears only as a hash, made with a prefix of its own.
    EXPECT_TRUE(Has(lines[0], {{"mode", "arena"},
                               {"bossId", AnalyticsTracker::HashSensitiveTelemetryId("balance-arena:rival-7")}}));
    EXPECT_TRUE(Has(lines[1], {{"rec", "spend"}, {"gold", 5'000'000'000}}));
    // Without consent both lines are still in the local log, but no event was raised for either.
    EXPECT_EQ(events.Names(), Texts{});
}

TEST_F(BalanceTest, AFailedWriteIsOnlyAWarning) {
    // A plain file in the folder's place makes it impossible to create the folder. The event must
    // go out all the same.
    std::ofstream(DataFolder::Path()) << "a file where the folder should be";
    BalanceTelemetry::RecordSpend("skill", "SkillTomeRare", 2, 50);
    EXPECT_TRUE(WasLogged("[BalanceTelemetry] write failed"));
    EXPECT_EQ(events.Count("balance_spend"), 1);
}

TEST_F(BalanceTest, TheLogIsItsOwnersFollowsNoLinkAndHoldsOnlyWholeLines) {
    BalanceTelemetry::RecordSpend("skill", "SkillTomeRare", 2, 50);
    namespace fs = std::filesystem;
    const std::string path = BalanceLog::GetPath();
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(DataFolder::Path()).permissions(), fs::perms::owner_all);

    const auto sizeBefore = fs::file_size(path);
    // Writing past the file size limit raises this signal, which by default ends the process.
    // Ignored, it lets the write fail with an error that the log can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Ten more bytes fit, so the write can begin but not finish, and the part already written has
    // to be taken back. Only the soft limit is lowered, since a lowered hard one could not be
    // raised again.
    const rlimit tight{static_cast<rlim_t>(sizeBefore) + 10, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    BalanceTelemetry::RecordSpend("skill", "SkillTomeRare", 2, 50);
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_TRUE(WasLogged("[BalanceTelemetry] write failed"));
    EXPECT_EQ(fs::file_size(path), sizeBefore) << "no half line";
    EXPECT_EQ(Lines().size(), 1u);

    const std::string outside = folder.Path() + "/outside.txt";
    std::ofstream(outside) << "kept";
    fs::remove(path);
    // With a link in the log's place, the next write must not reach the file it points to.
    fs::create_symlink(outside, path);
    BalanceTelemetry::RecordSpend("skill", "SkillTomeRare", 2, 50);
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST(BalanceLogTest, DecimalsHaveAtMostFourPlaces) {
    // 1.23456 is rounded up to 1.2346, whole numbers lose their point, and NaN, which JSON cannot
    // express, becomes 0.
    EXPECT_EQ(BalanceLog::Value::Array({1.0f, 0.5f, 1.23456f, -0.0001f, NAN}).Text(), "[1,0.5,1.2346,-0.0001,0]");
}

using BalanceInTheRealGame = GameTest;

TEST_F(BalanceInTheRealGame, TheFirstStageIsOneLineAsSoonAsItsThirdWaveFalls) {
    TrackedEvents events;
    Boot();
    game.Run("until-text Welcome 30 \n tap Welcome \n tap @BattleControls/Auto \n until-text CONTINUE 240");
    // Checked before CONTINUE is tapped, so the line cannot owe its existence to leaving the
    // battle. The second count shows that leaving adds none.
    EXPECT_EQ(Lines().size(), 1u);

    game.Run("wait 3 \n tap CONTINUE \n until-scene StageSelect 5");
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(Has(lines[0], {{"result", "win"}, {"mode", "campaign"}, {"waves", 3}}));
    EXPECT_EQ(events.Count("balance_battle"), 1);
}

}  // namespace
}  // namespace qv::test
