// The weekly dungeon and a faction campaign, played by taps from the main menu offline and then against a service that
// the test starts, each sitting ended by a kill: a dungeon stage, two faction stages and their first star milestone,
// and a talent bought with the token that the faction paid. Both roads end with the same numbers.
#include <fstream>
#include <iterator>
#include <ostream>

#include "app/game_services.h"
#include "base/record.h"
#include "campaign/rules/faction_campaign_progression.h"
#include "core/heroes/hero_talent_system.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "journeys/later_journey.h"
#include "journeys/online_journey.h"
#include "offers/welcome_offer_popup.h"
#include "support/temp_folder.h"
#include "tutorial/arena_onboarding.h"
#include "tutorial/dungeon_onboarding.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {
namespace {

constexpr int kStoryStages = 40;
constexpr int kElves = 23;
constexpr const char* kDawnSeed = HeroTalentSystem::ElvesTokenKey;

// What the player has at the end of the road.
struct Outcome {
    int64_t gold = 0;
    int64_t gems = 0;
    int energy = 0;
    int relicShards = 0;
    int dawnSeeds = 0;
    int warOrders = 0;
    int dungeonStars = 0;
    int factionStars = 0;
    bool milestoneClaimed = false;
    int talentRank = 0;
    bool operator==(const Outcome&) const = default;
    QV_RECORD(gold, gems, energy, relicShards, dawnSeeds, warOrders, dungeonStars, factionStars, milestoneClaimed,
              talentRank)
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << fmt::format("gold {} gems {} energy {} relic shards {} dawn seeds {} orders {} dungeon stars {} "
                              "faction stars {} milestone {} talent {}",
                              o.gold, o.gems, o.energy, o.relicShards, o.dawnSeeds, o.warOrders, o.dungeonStars,
                              o.factionStars, o.milestoneClaimed, o.talentRank);
}

Outcome OutcomeOf(const PlayerProfile& player) {
    return {.gold = player.gold,
            .gems = player.gems,
            .energy = player.energy,
            .relicShards = player.GetItemCount("RelicShardUncommon"),
            .dawnSeeds = player.GetItemCount(kDawnSeed),
            .warOrders = player.factionOrders,
            .dungeonStars = player.GetStarsForStage("10-1"),
            .factionStars = player.GetStarsForStage("23-1") + player.GetStarsForStage("23-2"),
            .milestoneClaimed = player.IsChapterStarRewardClaimed(kElves, 5),
            .talentRank = HeroTalentSystem::GetRank(player, "Archer_01", HeroTalentTree::Defense, 0)};
}

class OnlineModes : public LaterRoad<test::OnlineJourney> {
protected:
    OnlineModes() : LaterRoad(KeepingGameTime{}) {}

    // The lessons of the modes that these roads do not visit, which a veteran has met.
    static void MeetTheOtherLessons() {
        RelicBossOnboarding::MarkIntroDone();
        ArenaOnboarding::MarkIntroDone();
    }
    void PrepareOffline() {
        Prepare(kStoryStages, [](PlayerProfile&) { MeetTheOtherLessons(); });
    }
    void PrepareOnline() {
        MakeAccountOnTheService([](PlayerProfile& player) { MakeVeteran(player, kStoryStages); });
        PlayOnline();
        Launch([&] {
            Boot();
            MeetTheOtherLessons();
        });
    }

    void PlayTheRoad(const std::string& road);
    Outcome Look();

    test::TempFolder onlineDevice;
    test::TempFolder lookFolder;
};

void OnlineModes::PlayTheRoad(const std::string& road) {
    FromTheMenu([&] {
        EnterMode("Dungeons");
        TapAndWait("@Stage_1");
        Win();
        Shot(road + "_dungeon_won");
        ReturnToTheMap();
        EXPECT_TRUE(Sees("3/30"));
    });
    FromTheMenu([&] {
        EnterFactionsThroughTheLesson("ELVES");
        TapAndWait("@Stage_1");
        Win({"Diza"});
        ReturnToTheMap();
        TapAndWait("@Stage_2");
        Win({});
        ReturnToTheMap();
        EXPECT_TRUE(Sees("6/30"));
        TapAndWait("@RewardTile_5");
        Shot(road + "_faction_milestone");
    });
    FromTheMenu([&] {
        game.Run("tap HEROES \n until-scene HeroCollection 5 \n wait 1 \n tap Diza \n wait 0.5 \n tap @TALENTSTab");
        game.Run("tap @TalentNode_defense|0/UpgradeTalent \n wait 0.1");
        Shot(road + "_talent");
    });
}

// A launch runs in a process of its own, so what it sees comes back through a file.
Outcome OnlineModes::Look() {
    const std::string file = lookFolder.Path() + "/outcome.json";
    FromTheMenu([&] {
        game.Wait(10);
        std::ofstream(file, std::ios::trunc) << ToJsonText(OutcomeOf(Player()));
    });
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromJsonText<Outcome>(text).value_or(Outcome{});
}

TEST_F(OnlineModes, ADungeonAFactionItsMilestoneAndATalentEndOnlineAsOffline) {
    PrepareOffline();
    PlayTheRoad("offline");
    const Outcome offline = Look();
    EXPECT_EQ(offline.dungeonStars, 3);
    EXPECT_EQ(offline.factionStars, 6);
    EXPECT_TRUE(offline.milestoneClaimed);
    EXPECT_EQ(offline.talentRank, 1);

    UseDataFolder(onlineDevice.Path());
    PrepareOnline();
    PlayTheRoad("online");
    EXPECT_EQ(Look(), offline);
    service.Kill();
    EXPECT_EQ(OutcomeOf(StoredProfile()), offline);
}

// Online only, since the device leaves faction sweeps to the service: two runs of a won faction stage cost two war
// orders and no energy, and a kill right after them loses none of it.
TEST_F(OnlineModes, AFactionStageIsSweptOnTheServiceForWarOrders) {
    PrepareOnline();
    FromTheMenu([&] {
        EnterFactionsThroughTheLesson("ELVES");
        TapAndWait("@Stage_1");
        Win({"Diza"});
        ReturnToTheMap();
        EXPECT_EQ(Player().factionOrders, 3);
        for (const char* target : {"@Stage_1", "@SweepButton", "@Tick_2", "@Confirm"}) TapAndWait(target);
        game.UntilText("2 BATTLES WON", 5);
        Shot("online_faction_sweep");
        EXPECT_EQ(Player().factionOrders, 1);
    });
    service.Kill();
    const PlayerProfile kept = StoredProfile();
    EXPECT_EQ(kept.factionOrders, 1);
    EXPECT_EQ(kept.energy, kEnergy);
    EXPECT_EQ(kept.GetItemCount(kDawnSeed), 1);  // the first victory's; three wins of four towards the next
}

// Online the Crypt's lesson starts a moment after the menu, once the service has answered: a player who opens the event
// hub first sees no ring and hand beside its panel, nor the welcome pack opening under it, and the lesson once the hub
// is closed.
TEST_F(OnlineModes, TheCryptsLessonGivesWayToTheEventHub) {
    PrepareOnline();
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        TapAndWait("@Hub_Events");
        ASSERT_TRUE(Scenes::Find("MainMenuEventHubPopup/Panel"));
        game.Wait(5);
        EXPECT_FALSE(TutorialPopup::IsShowing());
        EXPECT_FALSE(WelcomeOfferPopup::IsOpen());
        Shot("online_event_hub_without_lesson");
        game.Back();
        game.UntilText("CRYPT OF THE DEEPHOLDS is open", 5);
        EXPECT_FALSE(Scenes::Find("MainMenuEventHubPopup"));
    });
}

// Online too, the faction lesson that a tap on Diza has left stays away from the menu and its event hub for the rest
// of the run, giving its turn to the welcome pack, and is owed again at the next start.
TEST_F(OnlineModes, TheFactionsLessonLeftWithATapStaysAwayUntilTheNextStart) {
    constexpr const char* kLesson = "FACTION CAMPAIGNS are open";
    PrepareOnline();
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        DungeonOnboarding::MarkIntroDone();
    });
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        game.UntilText(kLesson, 10);
        game.Wait(1);
        TapAndWait(kLesson);
        EXPECT_FALSE(TutorialPopup::IsShowing());
        game.Run("tap INVENTORY \n wait 1 \n back \n until-scene MainMenu 5 \n wait 5");
        EXPECT_FALSE(TutorialPopup::IsShowing());
        DeclineTheWelcomePack();
        TapAndWait("@Hub_Events");
        EXPECT_TRUE(Scenes::Find("MainMenuEventHubPopup/Panel"));
        Shot("online_event_hub_after_the_factions_lesson");
    });
    Launch([&] {
        Boot();
        game.UntilScene("MainMenu");
        game.UntilText(kLesson, 10);
    });
}

}  // namespace
}  // namespace qv
