// The back key in every kind of battle, by taps from the main menu, offline and then against a service that the test
// starts: during the fight it pauses, and again resumes; pressed the moment the fight is won it throws nothing away;
// on the result it goes on as CONTINUE does. Each sitting is ended by a kill, and every victory is still paid after.
#include <ostream>

#include "base/clock.h"
#include "battle/fight/battle_manager.h"
#include "battle/scene/battle_ui.h"
#include "battle/scene/field/wave_director.h"
#include "battle/scene/result/victory_result_panel.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "guild/rules/chat_rules.h"
#include "journeys/journey_steps.h"
#include "journeys/later_journey.h"
#include "journeys/online_journey.h"
#include "raid/raid_combat_controller.h"
#include "service/functions/run_function.h"
#include "service/store/store.h"
#include "support/temp_folder.h"

namespace qv {
namespace {

constexpr int kStoryStages = 40;

class BackKeyInBattle;

// One kind of battle: the way from the menu into its fight, the screen that its result leads to, and what its victory
// leaves on the profile.
struct Road {
    const char* kind;
    void (BackKeyInBattle::*enter)();
    const char* map;
    bool (*paid)(const PlayerProfile&);
};

bool AnyStageCleared(const PlayerProfile& player, std::string_view prefix) {
    for (const std::string& stage : player.clearedStages) {
        if (stage.starts_with(prefix)) return true;
    }
    return false;
}

class BackKeyInBattle : public LaterRoad<test::OnlineJourney>, public testing::WithParamInterface<Road> {
public:
    BackKeyInBattle() : LaterRoad(KeepingGameTime{}) {}

    void ToAStoryStage() {
        EnterMode("Campaign");
        TapAndWait("@Stage_1");
        IntoTheFight(kWholeSquad);
    }
    void ToTheDungeon() {
        EnterMode("Dungeons");
        TapAndWait("@Stage_1");
        IntoTheFight(kWholeSquad);
    }
    void ToAFaction() {
        EnterFactionsThroughTheLesson("ELVES");
        TapAndWait("@Stage_1");
        IntoTheFight({"Diza"});
    }
    void ToARelicBoss() {
        game.Run(
            "tap BOSSES \n until-scene Bosses 5 \n wait 1 \n tap ENTER \n until-scene BossStageSelect 5 \n wait 1");
        TapAndWait("@Stage_1");
        IntoTheFight(kWholeSquad);
    }
    void ToTheArena() {
        EnterMode("Arena", "QV_Arena_Pro");
        ReadTheLesson();
        game.Run("tap ATTACK \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
    }
    // Offline the player leads a guild of one, who summons the boss; online the guild was founded on the service.
    void ToTheRaid() {
        EnterMode("Raid", "GuildRaid");
        game.Wait(2);
        if (game.Sees("START NORMAL RAID")) game.Run("tap \"START NORMAL RAID\" \n wait 2 \n clock +86460 \n wait 6");
        game.Run("tap ATTACK \n until-scene HeroSelect 10 \n wait 1");
        test::Steps::StartWithTheSquad(game, kWholeSquad);
    }

protected:
    void PrepareOffline() {
        Prepare(kStoryStages, [](PlayerProfile&) { test::Steps::MeetTheModesLessons(); });
    }
    void PrepareOnline() {
        MakeAccountOnTheService([](PlayerProfile& player) {
            MakeVeteran(player, kStoryStages);
            player.gems = 500;
        });
        FoundAGuildOnTheService();
        PlayOnline();
        Launch([&] {
            Boot();
            test::Steps::MeetTheModesLessons();
        });
    }
    // A guild of one whose leader summoned its boss a day ago.
    void FoundAGuildOnTheService() {
        service.Kill();
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        const auto run = [&](std::string_view function, Json parameter, DateTime now) {
            const Json request =
                Json::Object({{"FunctionName", function}, {"FunctionParameter", std::move(parameter)}});
            return service::RunFunction(*store, PlayerId(), request, now)["FunctionResult"];
        };
        run("AcceptUgcTerms", Json::Object({{"version", ChatRules::kTermsVersion}}), Clock::UtcNow());
        const Json made =
            run("GuildCreate", Json::Object({{"requestId", "found"}, {"name", "Emberwatch"}}), Clock::UtcNow());
        ASSERT_FALSE(made["guild"]["id"].AsString().empty()) << made.Dump();
        const Json started =
            run("RaidStart", Json::Object({{"raidBossId", ""}, {"difficultyTier", 0}}), Clock::UtcNow().AddHours(-25));
        ASSERT_TRUE(started["ok"].AsBool()) << started.Dump();
        store.reset();
        service.Restart();
    }

    void IntoTheFight(const Squad& squad) {
        game.Run("tap @BattleButton \n until-scene HeroSelect 5 \n wait 1");
        test::Steps::StartWithTheSquad(game, squad);
    }
    // Frame by frame to the moment the last wave is won or the squad has fallen, before its end is announced.
    void UntilTheFightIsDecided() {
        const auto decided = [] {
            const BattleManager* battle = BattleManager::Instance();
            return battle && battle->IsOver() && !battle->EndAnnounced() &&
                   !BattleUI::Instance()->Waves().HasNextWave();
        };
        for (double waited = 0; waited < 600 && !decided(); waited += 1.0 / 60) game.Wait(1.0 / 60);
        ASSERT_TRUE(decided()) << "the fight never ended";
    }
    // Its CONTINUE can be pressed; a raid's may lead on by itself first.
    void UntilTheResult() {
        const auto ready = [] {
            const VictoryResultPanel* panel = VictoryResultPanel::Instance();
            return Scenes::ActiveName() != "Battle" ||
                   (panel && panel->IsShown() && !panel->IsRevealing() && panel->continueButton->IsUsable());
        };
        for (double waited = 0; waited < 30 && !ready(); waited += 0.1) game.Wait(0.1);
        ASSERT_TRUE(ready()) << "no result to continue from";
        game.Wait(0.2);
    }

    void PlayTheRoad(const Road& road, const std::string& side);

    test::TempFolder onlineDevice;
};

const Road kRoads[] = {
    {"stage", &BackKeyInBattle::ToAStoryStage, "StageSelect",
     [](const PlayerProfile& p) { return p.IsStageCleared("5-1"); }},
    {"dungeon", &BackKeyInBattle::ToTheDungeon, "StageSelect",
     [](const PlayerProfile& p) { return p.GetStarsForStage("10-1") > 0; }},
    {"faction", &BackKeyInBattle::ToAFaction, "StageSelect",
     [](const PlayerProfile& p) { return p.GetStarsForStage("23-1") > 0; }},
    {"relic boss", &BackKeyInBattle::ToARelicBoss, "BossStageSelect",
     [](const PlayerProfile& p) { return AnyStageCleared(p, "Boss_"); }},
    {"arena", &BackKeyInBattle::ToTheArena, "QV_Arena_Pro", [](const PlayerProfile& p) { return p.pvpWins == 1; }},
    {"raid", &BackKeyInBattle::ToTheRaid, "GuildRaid", nullptr},
};

void BackKeyInBattle::PlayTheRoad(const Road& road, const std::string& side) {
    SCOPED_TRACE(side);
    FromTheMenu([&] {
        (this->*road.enter)();
        game.Back();
        game.Wait(0.2);
        EXPECT_EQ(Scenes::ActiveName(), "Battle");
        EXPECT_TRUE(Sees("PAUSED"));
        EXPECT_TRUE(Sees("GIVE UP"));
        Shot(side + "_paused_by_the_back_key_" + road.kind);
        game.Back();
        game.Wait(0.2);
        EXPECT_FALSE(game.Sees("PAUSED"));

        UntilTheFightIsDecided();
        game.Back();
        game.Wait(0.1);
        EXPECT_EQ(Scenes::ActiveName(), "Battle") << "the back key left a decided fight";
        UntilTheResult();
        if (Scenes::ActiveName() == "Battle") game.Back();
        game.UntilScene(road.map, 10);
        if (road.paid) {
            EXPECT_TRUE(road.paid(Player()));
        } else {
            const auto& outcome = RaidCombatController::LastOutcome();
            EXPECT_TRUE(outcome && outcome->damageDealt > 0);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Kinds, BackKeyInBattle, testing::ValuesIn(kRoads), [](const auto& info) {
    std::string name = info.param.kind;
    std::erase(name, ' ');
    return name;
});

TEST_P(BackKeyInBattle, NeitherLeavesTheFightNorLosesItsResultOfflineOrOnline) {
    const Road& road = GetParam();
    PrepareOffline();
    PlayTheRoad(road, "offline");
    if (road.paid) {
        FromTheMenu([&] { EXPECT_TRUE(road.paid(Player())) << "after the kill"; });
    }

    UseDataFolder(onlineDevice.Path());
    PrepareOnline();
    PlayTheRoad(road, "online");
    service.Kill();
    if (road.paid) EXPECT_TRUE(road.paid(StoredProfile())) << "on the service";
}

}  // namespace
}  // namespace qv
