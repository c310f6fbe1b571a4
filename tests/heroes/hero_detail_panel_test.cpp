/*
 * Plays the hero's page as a player would: a page test prepares the profile, opens the page, taps
 * its controls and reads back the texts on screen and the profile. A test that writes to the
 * profile while the page is open raises ProfileChanged before it goes on. The last tests call the
 * text and layout functions directly with plain numbers and need no running page.
 */
#include "heroes/hero_detail_panel.h"

#include <gmock/gmock.h>

#include "base/format.h"
#include "collection_fixture.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "heroes/collection/hero_strip.h"
#include "heroes/detail/hero_pedestal_layout.h"
#include "heroes/leader_ability_card_ui.h"
#include "heroes/leader_ability_info_popup.h"
#include "support/toast_cover.h"

namespace qv {
namespace {

using HeroDetailPanelTest = test::CollectionTest;
using OptimisticUpgradeCoordinator::GetHeroLevelGoldCost;

// Counts only the pictures under the tile's Stars whose sprite is named exactly star, so places
// with another sprite add nothing.
int BrightStarsOnTile(const std::string& heroId) {
    int bright = 0;
    for (const Image* star :
         Scenes::FindComponent<HeroStrip>()->TileOf(heroId)["Stars"]->GetComponentsInChildren<Image>())
        bright += star->GetSprite().Name() == "star" ? 1 : 0;
    return bright;
}

TEST_F(HeroDetailPanelTest, LevelsCostTheShownGoldUntilItRunsOut) {
    profile->gold = 5;
    // The loop adds the prices of the steps from 10, 11, 12 and 13, which is just what takes Diza
    // from level 10 to 14, so the 5 set first must be what is left.
    for (int level = 10; level < 14; ++level) profile->gold += GetHeroLevelGoldCost(level);
    Open();
    const std::string power = TextAt("Power/Value");
    const std::string health = TextAt("Health/Value");
    EXPECT_TRUE(Sees(Grouped(GetHeroLevelGoldCost(10)) + " GOLD"));

    Tap("@LevelUpButton");
    EXPECT_NE(TextAt("Power/Value"), power);
    EXPECT_NE(TextAt("Health/Value"), health);
    EXPECT_TRUE(Sees("+3 Lv"));
    Tap("@LevelUpMaxButton");
    EXPECT_TRUE(Sees("Not enough gold"));
    // The gray buttons say why they cannot act, and spend nothing.
    Tap("@LevelUpButton");
    EXPECT_TRUE(Sees("Not enough gold for the next level."));
    EXPECT_EQ(profile->FindOwnedHero(kDiza)->level, 14);
    EXPECT_EQ(profile->gold, 5);
    // The level-ups save, and so does every mission that counted them.
    EXPECT_EQ(Saves(), 6);
}

TEST_F(HeroDetailPanelTest, ThePlayersLevelCapsTheHeros) {
    profile->gold = 100'000'000;
    Open();
    Tap("@LevelUpMaxButton");
    EXPECT_EQ(profile->FindOwnedHero(kDiza)->level, 30);
    // Below the hero's maximum of 120 the cap follows the player's level: the next level, 31,
    // needs a player at 31.
    EXPECT_TRUE(Sees("NEEDS PLAYER LV 31"));
    Tap("@LevelUpButton");
    EXPECT_TRUE(Sees("Hero has reached the current level cap"));
    game.Wait(4);

    profile->playerLevel = 200;
    // The player's level was written straight into the profile, so the test raises the event
    // itself before it taps again.
    OptimisticUpgradeCoordinator::ProfileChanged().Raise();
    Tap("@LevelUpMaxButton");
    EXPECT_EQ(profile->FindOwnedHero(kDiza)->level, 120);
    EXPECT_TRUE(Sees("MAX LEVEL"));
    Tap("@LevelUpMaxButton");
    EXPECT_TRUE(Sees("Already at max level"));
}

TEST_F(HeroDetailPanelTest, AStarCostsItsShardsAndShowsInTheStripAtOnce) {
    profile->AddShards("Diza", 50);
    Open();
    EXPECT_TRUE(Sees("50 / 40 shards"));
    Tap("STAR UP");
    EXPECT_EQ(profile->FindOwnedHero(kDiza)->stars, 4);
    EXPECT_EQ(BrightStarsOnTile(kDiza), 4);
    EXPECT_EQ(Saves(), 1);
    // The star cost 40 of the 50 shards and left 10; the next one costs 60, hence 50 more. The
    // refused tap must leave those 10 alone.
    Tap("NEED 50 MORE");
    EXPECT_TRUE(Sees("Need 50 more shards"));
    EXPECT_EQ(profile->GetShardCount("Diza"), 10);
    game.Wait(4);

    profile->FindOwnedHero(kDiza)->stars = 6;
    OptimisticUpgradeCoordinator::ProfileChanged().Raise();
    Tap("@StarUpButton");
    EXPECT_TRUE(Sees("Already at max stars"));
}

TEST_F(HeroDetailPanelTest, ARecordBelowOneLevelAndOneStarReadsAsOne) {
    OwnedHeroData& diza = profile->ownedHeroes[1];
    diza.level = 0;
    diza.stars = 0;
    diza.xp = -40;
    Open();
    // At level 0 Diza is no longer the strongest hero, on whom the page opens, so she has to be
    // picked by hand.
    Tap("Diza");
    EXPECT_EQ(TextAt("Level/Value"), "1");
    EXPECT_TRUE(Sees("0 / 15 shards"));
    EXPECT_TRUE(Sees("NEED 15 MORE"));
    EXPECT_TRUE(Sees("0%"));
}

TEST_F(HeroDetailPanelTest, OnlineTheDeviceSavesNoProgressOfItsOwn) {
    profile->gold = 100'000;
    profile->AddShards("Diza", 50);
    Open();
    GoOnline();
    Tap("@LevelUpButton");
    Tap("STAR UP");
    EXPECT_EQ(Saves(), 0);
}

TEST_F(HeroDetailPanelTest, TheGearTabPutsTheRelicBackAndSavesOnlyThen) {
    // Removes only the piece and leaves its id in Diza's equipment, so the equipment names a
    // weapon that is no longer owned.
    std::erase_if(profile->ownedGear, [&](const auto& piece) {
        return piece.instanceId == profile->FindEquipment(kDiza)->weaponInstanceId;
    });
    Open();
    for (const char* tab : {"@GEARTab", "@STATSTab", "@GEARTab"}) Tap(tab);
    EXPECT_TRUE(profile->GetGearByInstanceId(profile->FindEquipment(kDiza)->weaponInstanceId));
    // The tab is opened twice, but only the first visit has something to restore, so one save is
    // expected.
    EXPECT_EQ(Saves(), 1);
    Tap("Garrik");
    EXPECT_TRUE(Sees("HEALTH"));
}

TEST_F(HeroDetailPanelTest, TheLeaderAbilityRisesForTomesAndGold) {
    profile->gold = 500'000;
    profile->AddItem("SkillTomeRare", 3);
    Open();
    Tap("@SKILLSTab");
    Tap("@LeaderAbilitySlot");
    EXPECT_EQ(Scenes::Find("TomeLabel")->GetComponent<Graphic>()->GetColor(), Color::Hex(0x3B9EFF));
    Tap("+1 LEVEL");
    EXPECT_TRUE(Sees("Other allies gain +13% ATK while this hero leads."));
    Tap("@MaxButton");
    game.Wait(0.4);
    // The first tap used one of the three tomes and reached level 2; the other two pay for levels
    // 3 and 4.
    EXPECT_TRUE(Sees("Upgrade 2 levels to Lv.4?"));
    Tap("UPGRADE");
    EXPECT_TRUE(Sees("NEED TOME"));
    Tap("NEED TOME");
    EXPECT_TRUE(Sees("Not enough tomes for the next level."));
    // The message keeps off the popup's frame and buttons.
    game.Wait(0.6);
    EXPECT_THAT(test::WhatTheToastCovers(*Scenes::Find(LeaderAbilityInfoPopup::RootName)), testing::IsEmpty());
    EXPECT_EQ(profile->GetLeaderAbilityLevel(kDiza), 4);
    Tap("CLOSE");
    EXPECT_TRUE(Sees("4/5"));
    EXPECT_EQ(profile->gold, 200'000);
}

TEST(HeroStatTextTest, GroupsTheTotalAndTheBonusInThousands) {
    EXPECT_EQ(HeroDetailPanel::FormatStat(1'250'400, 33'381),
              "1,250,400 <size=14><color=#5AE05A>(+33,381)</color></size>");
    EXPECT_EQ(HeroDetailPanel::FormatStat(4'200, 0), "4,200");
    EXPECT_EQ(HeroDetailPanel::FormatStat(999, 7), "999 <size=14><color=#5AE05A>(+7)</color></size>");
}

TEST(LeaderAbilityTextTest, ListsOnlyTheBonusesThatTheAbilityHas) {
    const LeaderAbility ability{.hpBonusPct = 0.05f, .attackBonusPct = 0.10f, .speedBonusPct = 0.07f};
    // Each level above the first adds 3 points to a bonus that the ability has, so at level 2 10%
    // becomes 13%, 5% becomes 8% and 7% becomes 10%.
    EXPECT_EQ(LeaderAbilityCardUI::BuildBonusText(ability, 2),
              "Other allies gain +13% Attack, +8% Health and +10% Speed.");
    // Levels stop counting at 5: level 9 gives 10 + 4 x 3 = 22, not 34.
    EXPECT_EQ(LeaderAbilityCardUI::BuildBonusText({.defenseBonusPct = 0.1f}, 9), "Other allies gain +22% Defense.");
    EXPECT_EQ(LeaderAbilityInfoPopup::DescribeCurrent({}, 1), "No bonus configured.");
}

TEST(HeroPedestalLayoutTest, PutsTheFeetOnThePedestal) {
    using HeroPedestalLayout::TryCalculateGroundedAnchoredY;
    const Rect portrait{-200, -200, 400, 400};
    const Rect stage{-500, -500, 1000, 1000};
    // A picture twice as wide as high is drawn 200 high, so its feet are 80 below the middle.
    EXPECT_NEAR(*TryCalculateGroundedAnchoredY(portrait, 1.5f, stage, 0.5f, 2, 0.1f), -158 + 120, 0.01);
    EXPECT_FALSE(TryCalculateGroundedAnchoredY(portrait, 1, stage, 0.5f, 1, 1.2f));
}

}  // namespace
}  // namespace qv
