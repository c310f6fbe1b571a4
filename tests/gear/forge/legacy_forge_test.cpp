#include "engine/ui/ui.h"
#include "forge_fixture.h"
#include "gear/forge/legacy/upgrade_gear_list_item.h"
#include "gear/forge/legacy/upgrade_mock_selector.h"

namespace qv::legacy {
namespace {

using LegacyForge = test::ForgeFixture;

TEST_F(LegacyForge, TheOlderLayoutForgesAndEquipsToo) {
    UpgradeSceneController::ForgeFinalPresentationEnabled = false;
    profile->ownedGear.push_back(test::MakeArtifact("fang", GearStatType::CritChance));
    Fund(1'000'000, 200);
    Open();
    Tap("@ReferenceTab_LEVEL");
    Tap("@RelicRow_Corvin");
    Tap("@ReferenceForgeBar/Upgrade");
    Tap("@AccessorySlot");
    Tap("@Accessory_fang");
    game.Wait(3);
    Shot("forge_older");
    EXPECT_EQ(Relic("Corvin").level, 1);
    EXPECT_TRUE(Sees("NEXT: LV. 2"));
    EXPECT_TRUE(Sees("Drops from Frostspire"));
    EXPECT_TRUE(Sees("PVE ONLY"));

    Relic("Corvin").level = 8;
    Screen().Refresh();
    Shot("forge_older_four_materials");
    EXPECT_FALSE(game.Sees("Drops from"));
    EXPECT_LT(Part("CostChip_Gold")->WorldRect().Max().x, Part("MaxUpgrade")->WorldRect().Min().x);
}

TEST_F(LegacyForge, AListItemAnswersAsWhatItWasLastSetUpAs) {
    const Widget root = Widget::Overlay("List", 0).Add("Item").CatchTaps();
    auto& item = root.With<UpgradeGearListItem>();
    item.levelText = root.Add("Level").Text("");
    std::string tapped;
    item.SetupHero("Zure", "Zure", {}, kWhite, "Hero", "LEGENDARY", [&] { tapped = "hero"; });
    Tap("@Item");
    EXPECT_EQ(tapped, "hero");

    item.Setup(Relic(), kWhite, [&](const OwnedGearData& gear) { tapped = gear.instanceId; });
    Tap("Lv. 0");
    EXPECT_EQ(tapped, Relic().instanceId);
}

TEST_F(LegacyForge, TheMockSelectorShowsItsRowsUnlessTheRealScreenIsThere) {
    const auto addMock = [&] {
        const Widget root = Widget::Overlay("Mock", 100);
        auto& mock = root.With<UpgradeMockSelector>();
        mock.matCostText = root.Add("Cost").Top({400, 60}).Text("");
        mock.rows = {{.materialCost = "9/4"},
                     {.button = root.Add("Second").Button(), .materialCost = "1/6", .insufficientMaterial = true}};
        game.Wait(0.1);
        return root;
    };
    const Widget alone = addMock();
    EXPECT_TRUE(Sees("9/4"));
    Tap("@Second");
    EXPECT_EQ(alone["Cost"].With<Text>().GetText(), "<color=#FF5050>1</color><color=#9DB6CC>/6</color>");

    Open();
    EXPECT_FALSE(addMock()->IsActive());
}

}  // namespace
}  // namespace qv::legacy
