/*
 * Checks the inventory screen: its tabs and total, the back key, and chests from the tile to the
 * reward. The screen tests put items into the profile before opening, then count the tiles or look
 * for texts. The last test is a longer journey over two launches, where the first is killed right
 * after its purchases and the second reads what was kept.
 */
#include "gear/inventory_screen.h"

#include "app/game_services.h"
#include "gear/gear_fixture.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

class InventoryScreenTest : public GearScreenTest {
protected:
    void Open() {
        InventoryScreen::Open();
        game.Wait(0.1);
    }
    // Counts the children of the scroll content, so it gives the tiles of the tab now chosen, not
    // the items owned.
    static int Tiles() { return Scenes::Find("Right_Panel/ScrollRect/Viewport/Content")->ChildCount(); }
    // Leaves the rewards on screen after the last wait, and the caller has to tap on to get past
    // them.
    void OpenTheChest() {
        Tap("@Slot_Chest");
        game.Wait(1);
        Tap("OPEN");
        game.Wait(2);
    }
};

// The total is 1,230 + 3 + 1 = 1,234, which is what was added here, so it stays the same under the
// TOMES tab. That tab has four tiles though one kind of tome is held, so kinds with a count of
// zero get a tile too.
TEST_F(InventoryScreenTest, TabsFilterTheTilesButNotTheTotal) {
    profile->AddItem("UpgradeIronOre", 1230);
    profile->AddItem("SkillTomeRare", 3);
    profile->AddItem("Silver Chest", 1);
    Open();
    // Opening twice must not add the tiles a second time.
    Open();
    EXPECT_EQ(Tiles(), 15);
    Shot("inventory");
    game.Resize({1024, 768});
    game.Wait(0.1);
    Shot("inventory_narrow");
    Tap("TOMES");
    EXPECT_EQ(Tiles(), 4);
    EXPECT_TRUE(Sees("1,234 items"));
    Tap("@Slot_SkillTomeRare");
    EXPECT_TRUE(Sees("Tome - "));
    Tap("@Button_Back");
    EXPECT_FALSE(InventoryScreen::IsOpen());
}

// Unlike tomes, chests get a tile when one is held, so the tab can be empty and then shows a hint.
// The hint has to go both when the tab changes and when a chest is there.
TEST_F(InventoryScreenTest, AnEmptyChestsTabSaysWhereChestsComeFromAndAChestTakesItsPlace) {
    Open();
    Tap("CHESTS");
    EXPECT_EQ(Tiles(), 0);
    EXPECT_TRUE(Sees("No chests yet"));
    Tap("TOMES");
    EXPECT_FALSE(Sees("No chests yet"));
    InventoryScreen::Close();
    profile->AddItem("Silver Chest", 1);
    Open();
    Tap("CHESTS");
    EXPECT_EQ(Tiles(), 1);
    EXPECT_FALSE(Sees("No chests yet"));
}

TEST_F(InventoryScreenTest, TheBackKeyClosesItButNotUnderAChest) {
    profile->AddItem("Wooden Chest", 1);
    Open();
    Tap("@Slot_Chest");
    // With the chest on top, the key must not reach the inventory. The chest stays as well, since
    // OPEN can still be tapped next.
    game.Back();
    game.Wait(0.2);
    EXPECT_TRUE(InventoryScreen::IsOpen());
    Tap("OPEN");
    game.Wait(2);
    // Once the rewards are shown, the key carries on as a tap does, and then closes the inventory.
    game.Back();
    game.Wait(1);
    EXPECT_FALSE(Sees("TAP TO CONTINUE"));
    EXPECT_TRUE(InventoryScreen::IsOpen());
    game.Back();
    game.Wait(0.2);
    EXPECT_FALSE(InventoryScreen::IsOpen());
}

// The same chest may be stored under either of two item names. Both lead to the same tile, and
// opening must take the chest from the name that holds it.
TEST_F(InventoryScreenTest, AChestOpensUnderWhicheverNameHoldsIt) {
    for (const char* key : {"Wooden Chest", "Chest_01_Wooden"}) {
        TrackedEvents events;
        // Set to zero in each pass, so that any gold found afterwards has come from this chest.
        profile->gold = 0;
        profile->AddItem(key, 1);
        Open();
        OpenTheChest();
        Tap("TAP TO CONTINUE");
        EXPECT_EQ(profile->GetItemCount(key), 0);
        EXPECT_GT(profile->gold, 0);
        EXPECT_EQ(events.Last("chest_opened")["source"], "inventory");
        EXPECT_FALSE(Scenes::Find("Slot_Chest"));
        InventoryScreen::Close();
    }
}

using GearJourney = GameTest;

TEST_F(GearJourney, AChestAGearLevelAndASkillLevelSurviveAKill) {
    // Adds up the levels of the gear owned. The profile is fetched at each call, so the sum in the
    // second launch is of the loaded data.
    const auto gearLevels = [&] {
        int levels = 0;
        for (const OwnedGearData& gear : GameServices::Player()->ownedGear) levels += gear.level;
        return levels;
    };
    Launch(
        [&] {
            Boot();
            // Ends the tutorial and gives what the taps need: one chest, gold and ore for a gear
            // level, and a single tome, which is enough to take the skill from level 1 to 2.
            game.Run(R"(until-scene Battle 30
                set tutorialStep 100
                set tutorialComplete true
                set gold 90000
                set inventory [{"itemTypeName":"Wooden Chest","count":1},{"itemTypeName":"UpgradeIronOre","count":50},{"itemTypeName":"SkillTomeRare","count":1}])");
            EnergyOnboarding::MarkIntroDone();
            game.Load("HeroCollection");
            for (const char* target : {"@GEARTab", "@GearTabSlot_Helmet", "+1 LEVEL", "CLOSE", "@SKILLSTab",
                                       "@SkillSlot_2", "+1 LEVEL", "CLOSE"}) {
                game.Wait(0.6);
                game.Tap(target);
            }
            game.Load("MainMenu");
            for (const char* target : {"@Inventory", "@Slot_Chest", "OPEN"}) {
                game.Wait(1.5);
                game.Tap(target);
            }
            // Far shorter than the 2 seconds the other tests give the chest. The kill falls early
            // in the opening, so the chest must be used up in the saved profile by then.
            game.Wait(0.1);
        },
        Ending::Kill);
    Launch([&] {
        Boot();
        game.Wait(5);
        const auto profile = GameServices::Player();
        // One piece gained one level and the rest are at 0, so the sum is exactly 1.
        EXPECT_EQ(gearLevels(), 1);
        EXPECT_EQ(profile->GetSkillLevel("Archer_01", 2), 2);
        EXPECT_EQ(profile->GetItemCount("Wooden Chest"), 0);
    });
}

}  // namespace
}  // namespace qv::test
