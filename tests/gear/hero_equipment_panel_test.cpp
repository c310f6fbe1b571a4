/*
 * Drives the equipment screen through taps on its texts and named widgets, then checks what is
 * seen, what the profile holds and how often it was saved. The tests add helmets to the profile
 * first and then go through OpenHelmets, which ends with the helmet slot chosen and its list
 * shown. From there Pick opens the comparison for one piece, and its buttons replace, cancel or
 * lead on to the upgrade. The online test holds the server's answer back to look at the time in
 * between.
 */
#include "gear/hero_equipment_panel.h"

#include "core/records/upgrade_records.h"
#include "engine/scene/scenes.h"
#include "gear/gear_fixture.h"
#include "gear/inventory_item_ui.h"

namespace qv::test {
namespace {

// A piece's instance id is part of its tile's widget name, so the id given to AddHelmet is also
// what Pick takes.
class HeroEquipmentPanelTest : public GearScreenTest {
protected:
    void OpenHelmets() {
        OpenTab("GEAR");
        Tap("CHANGE EQUIPMENT");
        EXPECT_TRUE(Sees("Tap a slot to view available gear"));
        Tap("@HelmetSlot");
    }
    void Pick(const std::string& id) { Tap("@Tile_" + id + "/Action"); }
};

// The expected order puts the piece worn by this hero first and the one worn by the other hero
// last. The Epic piece with a value of 1 comes after the Uncommon one with 60, so rarity alone
// does not make a piece better. The five items are the three added and the two worn, and the two
// upgrades are the pieces with 60 and 90.
TEST_F(HeroEquipmentPanelTest, ListsWornThenBetterThenWorseThenOtherHeroes) {
    AddHelmet("weak", Rarity::Epic, 1);
    AddHelmet("legendary", Rarity::Legendary, 90);
    AddHelmet("uncommon", Rarity::Uncommon, 60);
    std::vector<std::string> order;
    for (const GearRow& row : GearList::Rows(*profile, kDiza, GearSlot::Helmet)) order.push_back(row.gear.instanceId);
    EXPECT_EQ(order, (std::vector<std::string>{WornId(kDiza), "uncommon", "legendary", "weak", WornId(kOther)}));

    OpenHelmets();
    EXPECT_TRUE(Sees("HELMET  •  5 items  (2 upgrades)"));
    Shot("equipment");
    // The bounds below are parts of this height, counted up from the bottom: the close button's
    // top must lie above 729.6, and the lower edges of the four widgets below 76.8.
    game.Resize({1024, 768});
    game.Wait(0.1);
    Shot("equipment_narrow");
    // On a tall window the back button keeps to its corner, as on every other screen.
    EXPECT_GT(Scenes::Find("HeroEquipmentPanel/PanelRoot/Body/CloseButton")->WorldRect().Top(), 0.95f * 768);
    // and both panels reach down to its bottom, the stats under the hero and the list's buttons with them.
    for (const char* low : {"Body/Hero", "Body/Gear", "Hero/Defense", "Gear/AutoSelectButton"})
        EXPECT_LT(Scenes::Find(low)->WorldRect().y, 0.1f * 768) << low;
    game.Resize({2400, 1080});
    game.Wait(0.1);
    Shot("equipment_wide");
    Tap("@HeroEquipmentPanel/PanelRoot/Body/CloseButton");
    EXPECT_TRUE(Sees("CHANGE EQUIPMENT"));
}

// The steps build on one another: the hero goes from the first helmet to "epic", then to the other
// hero's piece, then to none, and each comparison is made against what the step before left worn.
TEST_F(HeroEquipmentPanelTest, APieceIsComparedReplacedTakenAndRemoved) {
    AddHelmet("epic", Rarity::Epic, 50);
    // Kept as a copy because the other hero wears nothing once the piece is taken, and WornId
    // would then give an empty string.
    const std::string theirs = WornId(kOther);
    OpenHelmets();
    const int saves = Saves();
    Pick("epic");
    EXPECT_TRUE(Sees("Equip Helmet?"));
    Shot("compare");
    Tap("REPLACE");
    EXPECT_EQ(WornId(kDiza), "epic");

    Pick(theirs);
    // The comparison is now against "epic", so the other hero's piece shows a loss of HP.
    EXPECT_TRUE(Sees("HP -"));
    Tap("REPLACE");
    EXPECT_EQ(WornId(kDiza), theirs);
    // A piece has one wearer at a time, so equipping it here must take it off the other hero.
    EXPECT_EQ(WornId(kOther), "");

    Tap("UNEQUIP");
    EXPECT_EQ(WornId(kDiza), "");
    // Two replacements and one removal make three changes, and each must have been saved. More
    // saves than that are accepted.
    EXPECT_GE(Saves(), saves + 3);
    Pick("epic");
    EXPECT_TRUE(Sees("Empty Slot"));
    // Against an empty slot the whole value of the piece counts as gain, so 50 shows as +50.
    EXPECT_TRUE(Sees("POWER +50"));
}

// For the piece already worn, the same comparison's confirm button opens the upgrade with its
// materials instead of replacing anything.
TEST_F(HeroEquipmentPanelTest, TheWornPieceLeadsToItsUpgrade) {
    OpenHelmets();
    Pick(WornId(kDiza));
    Tap("@ConfirmButton");
    EXPECT_TRUE(Sees("MATERIALS"));
}

TEST_F(HeroEquipmentPanelTest, AutoEquipTakesTheBestThatNobodyElseWears) {
    AddHelmet("free", Rarity::Rare, 40);
    AddHelmet("taken", Rarity::Epic, 80);
    OpenHelmets();
    // Done on the profile while the list is already open, so AUTO EQUIP has to respect who wears
    // what at the moment of the tap. "taken" has 80 against 40 for "free" and would win if its
    // wearer were ignored.
    profile->EquipGear(kOther, "taken");
    Tap("AUTO EQUIP");
    EXPECT_EQ(WornId(kDiza), "free");
    const int saves = Saves();
    // The best free piece is already worn, so a second tap changes nothing and must not cause a
    // save.
    Tap("AUTO EQUIP");
    EXPECT_EQ(Saves(), saves);
}

TEST_F(HeroEquipmentPanelTest, OnlineOneChangeRunsAtATimeAndARefusalIsTold) {
    AddHelmet("epic", Rarity::Epic, 50);
    OpenHelmets();
    // Comes after OpenHelmets, so the screen is already up when changes start to go through the
    // server.
    GoOnline();
    auto& server = backend->On(&IBackendService::RequestTrustedUpgrade);
    // Leaves the request unanswered until Release, which keeps the change pending while the next
    // taps are made.
    server.Hang();
    Pick("epic");
    Tap("REPLACE");
    EXPECT_TRUE(Sees("EQUIPPING GEAR..."));
    Tap("@BootsSlot");
    EXPECT_TRUE(Sees("Gear change is still being verified."));
    // An assertion that stops the test, since the answer below is built from the last request.
    ASSERT_EQ(server.Calls(), 1);

    // The answer repeats the id and action of the pending request, so that it belongs to that
    // change.
    server.Release({.requestId = server.LastRequest().requestId,
                    .action = server.LastRequest().action,
                    .errorCode = "gear_not_owned",
                    .errorMessage = "Not yours"});
    game.UntilText("Not yours", 3);
    EXPECT_NE(WornId(kDiza), "epic");
    // The list is back with its three helmets, the added one and the two worn, so the refused
    // change has cost no piece.
    EXPECT_TRUE(Sees("HELMET  •  3 items"));
}

TEST_F(HeroEquipmentPanelTest, APieceWithoutAPictureDoesNotShowThePreviousOne) {
    AddHelmet("epic", Rarity::Epic, 50);
    profile->ownedGear.push_back(MakeGear("unknown", GearSlot::Helmet));
    // A template name without a picture. The piece with a picture is opened first, so that the
    // comparison's icon has something it could wrongly keep.
    profile->ownedGear.back().templateName = "Gear_From_A_Later_Version";
    OpenHelmets();
    Pick("epic");
    Tap("CANCEL");
    Pick("unknown");
    EXPECT_FALSE(GearComparisonTooltip::Instance()->newSide.icon->GetSprite());
    Tap("REPLACE");
    EXPECT_FALSE(HeroEquipmentPanel::Instance()->helmetSlot->iconImage->GetSprite());
}

// The five pieces share the value 10 and differ in rarity. The empty colour is copied before the
// loop, while the slot is held by reference, so each pass reads the frame as the latest
// replacement left it.
TEST_F(HeroEquipmentPanelTest, EveryRarityIsFramedApartFromAnEmptySlot) {
    constexpr Rarity kRarities[] = {Rarity::Common, Rarity::Uncommon, Rarity::Rare, Rarity::Epic, Rarity::Legendary};
    for (const Rarity rarity : kRarities) AddHelmet(ToString(rarity), rarity, 10);
    OpenHelmets();
    const EquipmentSlotUI& slot = *HeroEquipmentPanel::Instance()->helmetSlot;
    const Color empty = slot.emptyFrameColor;
    for (const Rarity rarity : kRarities) {
        Pick(ToString(rarity));
        Tap("REPLACE");
        EXPECT_NE(slot.frameImage->GetColor(), empty) << ToString(rarity);
    }
}

TEST_F(HeroEquipmentPanelTest, TheComparisonShowsEachRarityInItsOwnColour) {
    constexpr Rarity kRarities[] = {Rarity::Common, Rarity::Uncommon, Rarity::Rare, Rarity::Epic, Rarity::Legendary};
    for (const Rarity rarity : kRarities) AddHelmet(ToString(rarity), rarity, 10);
    OpenHelmets();
    std::vector<Color> seen;
    for (const Rarity rarity : kRarities) {
        Pick(ToString(rarity));
        if (rarity == Rarity::Uncommon) Shot("gear_comparison");
        const Color shown = GearComparisonTooltip::Instance()->newSide.background->GetColor();
        // Compares with the colours of the earlier passes, which over five rarities covers all ten
        // pairs.
        for (const Color& other : seen) EXPECT_NE(shown, other) << ToString(rarity);
        seen.push_back(shown);
        Tap("CANCEL");
    }
}

TEST_F(HeroEquipmentPanelTest, ARemoveRowEmptiesItsSlot) {
    OpenHelmets();
    // Turns a row of the helmet list into a remove row for the boots. The boots must come off
    // although helmets are on show, so the slot comes from the row's own setup and not from the
    // chosen slot.
    Scenes::FindComponent<InventoryItemUI>()->SetupUnequip(kDiza, GearSlot::Boots, HeroEquipmentPanel::Instance());
    Tap("REMOVE");
    EXPECT_EQ(WornId(kDiza, GearSlot::Boots), "");
}

}  // namespace
}  // namespace qv::test
