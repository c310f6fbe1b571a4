// The back key in every kind of battle, by taps from the main menu, offline and then against a service that the test
// starts: during the fight it pauses, and again resumes; pressed the moment the fight is won it throws nothing away;
// on the result it goes on as CONTINUE does. Each sitting is ended by a kill, after which the player holds what the
// sitting left them with, neither less nor twice.
#include <fstream>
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
#include "platform/prefs.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_combat_controller.h"
#include "service/functions/run_function.h"
#include "service/social/raids.h"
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

// What a sitting leaves the player with: on the profile, and the raid's damage.
struct Holdings {
    int64_t gold = 0;
    int64_t experience = 0;
    int level = 0;
    int items = 0;
    size_t cleared = 0;
    int pvpWins = 0;
    int64_t raidDamage = 0;

    static Holdings Of(const PlayerProfile& player, int64_t raidDamage) {
        int items = 0;
        for (const ItemStack& stack : player.inventory) items += stack.count;
        return {player.gold,    player.experience, player.playerLevel, items, player.clearedStages.size(),
                player.pvpWins, raidDamage};
    }
    bool operator==(const Holdings&) const = default;

    void Write(const std::string& file) const {
        std::ofstream(file, std::ios::trunc) << gold << ' ' << experience << ' ' << level << ' ' << items << ' '
                                             << cleared << ' ' << pvpWins << ' ' << raidDamage;
    }
    static Holdings Read(const std::string& file) {
        Holdings held;
        std::ifstream(file) >> held.gold >> held.experience >> held.level >> held.items >> held.cleared >>
            held.pvpWins >> held.raidDamage;
        return held;
    }
};

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
    return out << "gold " << h.gold << ", experience " << h.experience << ", level " << h.level << ", items " << h.items
               << ", cleared " << h.cleared << ", arena wins " << h.pvpWins << ", raid damage " << h.raidDamage;
}

// The damage of the attempt as the game was told it.
int64_t ShownRaidDamage() {
    const auto& outcome = RaidCombatController::LastOutcome();
    return outcome ? outcome->damageDealt : 0;
}

// What the device's raid credits this player with.
int64_t RaidDamageOnTheDevice() {
    const auto contribution = FromJsonText<RaidContributionRecord>(Prefs::GetString(LocalRaidBackend::CONTRIB_KEY));
    return contribution ? contribution->totalDamage : 0;
}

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
        guildId = made["guild"]["id"].AsString();
        ASSERT_FALSE(guildId.empty()) << made.Dump();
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

    int64_t RaidDamageOnTheService() {
        auto store = service::OpenStore({serviceFolder.Path(), ""});
        auto tx = store->Begin();
        for (const auto& contribution : service::LoadGuildRaidForUpdate(*tx, guildId).contributions) {
            if (contribution.playerId == PlayerId()) return contribution.totalDamage;
        }
        return 0;
    }

    void PlayTheRoad(const Road& road, const std::string& side);
    // What the sitting of that side left the player with, as the game held it before the kill.
    Holdings Left(const std::string& side) const { return Holdings::Read(notes.Path() + "/" + side); }

    test::TempFolder onlineDevice;
    test::TempFolder notes;
    std::string guildId;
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
            EXPECT_GT(ShownRaidDamage(), 0);
        }
        Holdings::Of(Player(), ShownRaidDamage()).Write(notes.Path() + "/" + side);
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
    FromTheMenu(
        [&] { EXPECT_EQ(Holdings::Of(Player(), RaidDamageOnTheDevice()), Left("offline")) << "after the kill"; });

    UseDataFolder(onlineDevice.Path());
    PrepareOnline();
    PlayTheRoad(road, "online");
    service.Kill();
    EXPECT_EQ(Holdings::Of(StoredProfile(), RaidDamageOnTheService()), Left("online")) << "on the service";
}

}  // namespace
}  // namespace qv
