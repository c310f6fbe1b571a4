#include "gear/gear_upgrade_popup.h"

#include <gmock/gmock.h>

#include "economy/gear_upgrade_manager.h"
#include "gear/gear_display.h"
#include "gear/gear_fixture.h"
#include "support/screen_faults.h"
#include "support/tracked_events.h"
#include "tutorial/gear_onboarding.h"

namespace qv::test {
namespace {

class GearUpgradePopupTest : public GearScreenTest {
protected:
    void GiveExactlyTheCostOf(int levels) {
        const auto cost = GearUpgradeManager::GetAggregateCost(Helmet(), Helmet().level + levels);
        profile->gold = cost.goldCost;
        for (const auto& material : cost.materials) profile->SetItemCount(ToString(material.category), material.amount);
    }
    void OpenHelmet() {
        OpenTab("GEAR");
        Tap("@GearTabSlot_Helmet");
    }
};

TEST_F(GearUpgradePopupTest, OneLevelAndThenTheRestTakeExactlyTheShownCost) {
    GiveExactlyTheCostOf(4);
    OpenHelmet();
    EXPECT_TRUE(Sees("MAX +4"));
    Shot("gear_popup");
    const int saves = Saves();
    Tap("+1 LEVEL");
    EXPECT_TRUE(Sees("Gear upgraded to Lv.1!"));
    EXPECT_GT(Saves(), saves);

    Tap("MAX +3");
    EXPECT_TRUE(Sees("Upgrade 3 levels to Lv.4?"));
    Tap("UPGRADE");
    EXPECT_TRUE(Sees("Upgraded +3 levels to Lv.4!"));
    EXPECT_EQ(profile->gold, 0);
    EXPECT_TRUE(profile->inventory.empty());

    // Short of the next level, the button is gray and says NOT ENOUGH and of what; a tap tells it in full.
    EXPECT_EQ(TextAt("UpgradeButton/Lines/Caption"), "NOT ENOUGH GOLD");
    EXPECT_EQ(Widget(Scenes::Find("UpgradeButton")).With<Image>().GetSprite().Name(), "button_gray");
    Tap("@UpgradeButton");
    EXPECT_EQ(Helmet().level, 4);
    EXPECT_TRUE(Sees("Not enough gold for the next level."));
    game.Wait(3);
    profile->gold = 1'000'000;
    Tap("CLOSE");
    OpenHelmet();
    // With the gold there, what is named is the material that lacks, and the price is not red.
    const auto material = GearUpgradeManager::GetMaterialRequirements(Helmet()).front();
    const std::string name = GearDisplay::ShortMaterialName(material.category, material.displayName);
    EXPECT_EQ(TextAt("UpgradeButton/Lines/Caption"), "NOT ENOUGH " + name);
    EXPECT_NE(Widget(Scenes::Find("UpgradeButton/Lines/Price/Gold")).With<Text>().GetColor(), Color::Hex(0xFF6E68));
    Tap("@UpgradeButton");
    EXPECT_EQ(Helmet().level, 4);
    EXPECT_TRUE(Sees(fmt::format("Not enough {} for the next level: 0 of", name))) << "the gold is there";
    EXPECT_FALSE(Sees("Not enough gold"));
    Shot("gear_popup_short");
    Tap("CLOSE");
    EXPECT_FALSE(GearUpgradePopup::Instance()->IsShown());
}

// A relic with gold to spare and its shard short names the shard, whole, in the smallest window.
TEST_F(GearUpgradePopupTest, ARelicShortOfItsShardNamesTheShard) {
    game.Resize({1024, 768});
    profile->gold = 60'000;
    OpenTab("GEAR");
    Tap("@GearTabSlot_Weapon");
    const OwnedGearData& relic = *profile->GetGearByInstanceId(WornId(kDiza, GearSlot::Weapon));
    const auto shard = GearUpgradeManager::GetMaterialRequirements(relic).front();
    ASSERT_EQ(profile->GetItemCount(ToString(shard.category)), 0);
    const std::string name = GearDisplay::ShortMaterialName(shard.category, shard.displayName);
    EXPECT_EQ(TextAt("UpgradeButton/Lines/Caption"), "NOT ENOUGH " + name);
    Shot("relic_short_of_its_shard");
    for (const ScreenFault& fault : FindScreenFaults(SmallestReadableText(1024))) ADD_FAILURE() << fault.line;
}

TEST_F(GearUpgradePopupTest, FollowsItsPieceWhenTheGearListIsReplaced) {
    GiveExactlyTheCostOf(1);
    OpenHelmet();
    profile->ownedGear = std::vector(profile->ownedGear.rbegin(), profile->ownedGear.rend());
    Tap("+1 LEVEL");
    EXPECT_EQ(Helmet().level, 1);
    EXPECT_TRUE(Sees("LV.1"));
}

TEST_F(GearUpgradePopupTest, ACappedPieceAndAnArtifactOfferNothing) {
    Helmet().level = GearUpgradeManager::MAX_GEAR_LEVEL;
    OpenHelmet();
    EXPECT_TRUE(Sees("MAX LEVEL"));
    EXPECT_FALSE(Sees("→"));

    GearUpgradePopup& popup = *GearUpgradePopup::Instance();
    popup.Show(GearDatabase::GetTemplateByName("Artifact_CritChance")->CreateRandomInstance(), {});
    game.Wait(0.1);
    EXPECT_TRUE(Sees("ARTIFACT ROLL"));
    EXPECT_TRUE(Sees("FIXED ROLL"));
    EXPECT_FALSE(popup.upgradeButton->IsInteractable() || popup.maxUpgradeButton->IsInteractable());
    Shot("gear_popup_artifact");
}

TEST_F(GearUpgradePopupTest, TheArmourLessonLeadsOnToTheThirdStage) {
    profile->clearedStages = {"1-1", "1-2"};
    profile->ownedHeroes.pop_back();
    GiveExactlyTheCostOf(1);
    ASSERT_TRUE(GearOnboarding::IsPending());
    OpenHelmet();
    game.UntilText("button to power up this gear!", 5);
    game.Wait(1);
    Shot("gear_lesson");
    // Diza stands clear of the piece and of what the upgrade changes.
    const GearUpgradePopup& popup = *GearUpgradePopup::Instance();
    for (const Widget& piece :
         {Widget(popup.itemNameText).Parent(), Widget(popup.itemIcon), Widget(popup.primaryStatText)})
        EXPECT_FALSE(Scenes::Find("Dialog")->WorldRect().Overlaps(piece->WorldRect())) << piece->Name();
    Tap("+1 LEVEL");
    game.UntilText("CONTINUE TO 1-3", 5);
    Tap("CONTINUE TO 1-3");
    game.UntilScene("StageSelect", 5);
    EXPECT_TRUE(GearOnboarding::IsDone());
}

TEST_F(GearUpgradePopupTest, WithoutTheEarlyFlowClosingResumesTheCampaign) {
    profile->clearedStages = {"1-1", "1-2"};
    profile->ownedHeroes.pop_back();
    GiveExactlyTheCostOf(1);
    GoOnline();
    OpenHelmet();
    game.UntilText("button to power up this gear!", 5);
    TrackedEvents events;
    GearOnboarding::NotifyUpgradePerformed();
    game.UntilText("to recruit Dedadev.", 8);
    game.Wait(1);
    Shot("gear_return");
    EXPECT_EQ(events.Last("progression_guidance")["action"], "shown");
    game.Tap("@GearUpgradePopup/Root/Popup/CloseButton");
    game.UntilScene("StageSelect", 5);
    EXPECT_EQ(events.Named("progression_guidance").at(1)["destination"].AsString(), "stage_select_1_3");
}

TEST_F(GearUpgradePopupTest, TheStandAloneScreenFiltersByTabAndUpgrades) {
    GiveExactlyTheCostOf(1);
    const std::string helmet = "Tile_" + WornId(kDiza);
    game.Load("Equipment");
    game.Wait(0.1);
    EXPECT_EQ(profile->GetItemCount("UpgradeMaterial"), 20);
    EXPECT_FALSE(Scenes::Find("Tile_" + WornId(kDiza, GearSlot::Weapon)));
    Shot("equipment_scene");
    Tap("ACCESSORIES");
    EXPECT_FALSE(Scenes::Find(helmet));
    Tap("ARMOR");
    Tap("@" + helmet);
    Tap("+1 LEVEL");
    Tap("CLOSE");
    EXPECT_EQ(Helmet().level, 1);
    EXPECT_TRUE(Sees("LV.1"));
}

}  // namespace
}  // namespace qv::test
