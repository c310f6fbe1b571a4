/*
 * Drives the missions screen through a booted game: events go into MissionTracker, taps claim the
 * rewards, and the profile and the visible text are checked afterwards. The fixture's helpers
 * build on one another, since the menu must be up before the missions can be opened from it. The
 * game, its profile and its services belong to a Launch, so the steps stand inside one. The bundle
 * test uses two launches to show that claims outlast a killed game, and the last test also checks
 * the layout rule without a game.
 */
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "engine/scene/scenes.h"
#include "progression/mission_tracker.h"
#include "progression/missions/missions_board_layout.h"
#include "support/game_test.h"

namespace qv {
namespace {

class MissionsScreenTest : public test::GameTest {
protected:
    // The tutorial flags are set before the menu is loaded, so the menu comes up for a player who
    // has finished the tutorial.
    void FromTheMenu() {
        Boot();
        game.Run(R"(wait 3
            set tutorialComplete true
            set tutorialStep 100
            load MainMenu
            wait 1)");
    }
    // Needs the main menu on screen. The extra half second after the scene arrives lets the board
    // settle before a test reads or taps it.
    void OpenMissions() {
        game.Tap("@SubMenuMission");
        game.UntilScene("Missions", 5);
        game.Wait(0.5);
    }
    // One event for each of the five dailies, with amounts that reach their goals. Progress from
    // earlier in a test does no harm, because counting stops at the goal: 2 stages and then 3 more
    // still give 3 of 3.
    static void CompleteTheDay() {
        MissionTracker::OnEvent(MissionEvent::StageCleared, 3);
        MissionTracker::OnEvent(MissionEvent::GoldGained, 3'000);
        MissionTracker::OnEvent(MissionEvent::HeroLeveledUp, 2);
        MissionTracker::OnEvent(MissionEvent::GearUpgraded, 1);
        MissionTracker::OnEvent(MissionEvent::BattleWon, 5);
    }
    // Looks the profile up anew on each call. Don't keep the reference beyond the Launch in which
    // it was taken, as the next one boots the game again.
    static PlayerProfile& Player() { return *GameServices::Player(); }
};

TEST_F(MissionsScreenTest, TheDaysMissionsAndTheirBundlePayOnceAcrossAKill) {
    // Ten gems for the stages and twenty for the bundle, from none.
    constexpr int64_t kGems = 30;
    Launch(
        [&] {
            FromTheMenu();
            game.Run("set gems 0");
            // Two of three stages leave the daily one short, so the board shows a part count and
            // offers no claim yet.
            MissionTracker::OnEvent(MissionEvent::StageCleared, 2);
            OpenMissions();
            EXPECT_TRUE(Sees("0/5 missions complete"));
            EXPECT_TRUE(Sees("2 / 3"));
            EXPECT_FALSE(Sees("Claim"));

            CompleteTheDay();
            // The events arrived while the board was already open. Loading the scene again builds
            // it from the new progress.
            game.Run("load Missions \n wait 0.5");
            const int64_t gems = Player().gems;
            game.Tap("@Mission_Daily_ClearStages/ClaimGroup/ClaimButton");
            game.Wait(0.5);
            EXPECT_EQ(Player().gems, gems + 10);
            EXPECT_TRUE(Player().IsMissionClaimed("Mission_Daily_ClearStages"));
            EXPECT_EQ(TextAt("Mission_Daily_ClearStages/ClaimedOverlay/Label"), "CLAIMED");
            EXPECT_TRUE(Sees("1/5 missions complete"));

            for (const char* id : {"Mission_Daily_EarnGold", "Mission_Daily_LevelHero", "Mission_Daily_UpgradeGear",
                                   "Mission_Daily_WinBattles"}) {
                game.Tap(std::string("@") + id + "/ClaimGroup/ClaimButton");
                game.Wait(0.5);
            }
            EXPECT_TRUE(Sees("✨ TAP TO CLAIM! ✨"));
            // Gems began at 0 and the stages paid 10, so the expected 30 - 20 = 10 also shows that
            // the other four dailies paid no gems.
            EXPECT_EQ(Player().gems, kGems - 20);
            const int64_t gold = Player().gold;
            game.Tap("@DailyBundle");
            game.Wait(0.5);
            EXPECT_EQ(Player().gems, kGems);
            EXPECT_EQ(Player().gold, gold + 2'000);
            EXPECT_EQ(Player().GetItemCount("UpgradeSteelIngot"), 3);
            EXPECT_TRUE(Sees("Claimed — resets at midnight UTC"));
            Shot("missions_claimed");
        },
        Ending::Kill);
    // The first run ended in a kill, so this one sees only what had been stored by then. Gems
    // still at 30 and the bundle still marked as claimed mean that both the payment and the claim
    // were saved.
    Launch([&] {
        FromTheMenu();
        OpenMissions();
        EXPECT_EQ(Player().gems, kGems);
        EXPECT_TRUE(Sees("Claimed — back tomorrow"));
        // Tapping the claimed bundle once more must leave the gems as they are.
        game.Tap("@DailyBundle");
        game.Wait(0.5);
        EXPECT_EQ(Player().gems, kGems);
        // The next UTC day starts afresh.
        game.Run("clock +86400 \n load Missions \n wait 0.5");
        // 86,400 seconds are one whole day, so the UTC date changes at whatever hour the test
        // runs.
        EXPECT_TRUE(Sees("0/5 missions complete"));
        EXPECT_EQ(TextAt("ResetTimer"), "Resets at 00:00 UTC");
    });
}

TEST_F(MissionsScreenTest, AClaimedAchievementTierGivesWayToTheNextAndOneClaimAtATime) {
    Launch([&] {
        FromTheMenu();
        // Both events meet a first tier's goal exactly, 100 wins and 50 stages, so those rows are
        // ready to claim when the tab opens.
        MissionTracker::OnEvent(MissionEvent::BattleWon, 100);
        MissionTracker::OnEvent(MissionEvent::StageCleared, 50);
        OpenMissions();
        game.Tap("ACHIEVEMENTS");
        game.Wait(0.2);
        EXPECT_TRUE(Sees("Battle Veteran TIER I · 1/5"));
        EXPECT_FALSE(game.Sees("DAILY MISSION REWARDS"));
        Shot("achievements_ready");
        const int64_t gems = Player().gems;
        game.Tap("@Mission_Achv_WinBattles100/ClaimGroup/ClaimButton");
        game.Wait(0.5);
        EXPECT_EQ(Player().gems, gems + 100);
        // The series keeps its place on the board, and the claimed tier's successor is shown with
        // its own number.
        EXPECT_TRUE(Sees("TIER II · 2/5"));
    });
}

// On a 4:3 window the tabs stand in a row above the board, which takes the window's width and grows with it, as
// large as it fits, instead of keeping its 16:9 size beside them over a band of empty panel.
TEST_F(MissionsScreenTest, OnATallWindowTheTabsStandAboveTheBoardWhichGrowsToItsWidth) {
    struct Shape {
        Vec2 canvas;
        bool above;
    };
    // The shape decides, not the size. 1920x1200 is 1.6 wide to 1 high and keeps the tabs beside
    // the board, while 1920x1440 is 1.33 and puts them above. The switch lies somewhere between
    // the two.
    for (const Shape& shape : {Shape{{1920, 1080}, false},
                               {{2400, 1080}, false},
                               {{1920, 1200}, false},
                               {{1920, 1440}, true},
                               {{1920, 1600}, true}}) {
        EXPECT_EQ(MissionsBoardLayout::TabsAbove(shape.canvas), shape.above) << shape.canvas.x << "x" << shape.canvas.y;
    }
    Launch([&] {
        // The window is resized before the menu and the board are loaded, so both are laid out for
        // the 4:3 shape from the start.
        game.Resize({1024, 768});
        FromTheMenu();
        OpenMissions();
        Shot("missions_tall");
        const Node* panel = Scenes::Find("ListArea");
        ASSERT_TRUE(panel);
        const Rect board = panel->WorldRect();
        // The board must come within a twentieth of the window's edges: left of 51.2, right of
        // 972.8 and below 38.4 in a window of 1024 by 768.
        EXPECT_LT(board.x, 0.05f * 1024);
        EXPECT_GT(board.Right(), 0.95f * 1024);
        EXPECT_LT(board.y, 0.05f * 768);
        // y grows upwards, so a rectangle's y is its lower edge. The tab's lower edge has to clear
        // the top of the board.
        EXPECT_GT(Scenes::Find("Tabs/DailyTab")->WorldRect().y, board.Top());
        EXPECT_GT(Scenes::Find("Tabs/AchievementTab")->WorldRect().x,
                  Scenes::Find("Tabs/DailyTab")->WorldRect().Right());
        game.Tap("ACHIEVEMENTS");
        game.Wait(0.2);
        EXPECT_TRUE(Sees("Battle Veteran TIER I · 1/5"));
        Shot("achievements_tall");
    });
}

}  // namespace
}  // namespace qv
