/*
 * Checks the prices, previews and refusals of upgrades paid with tomes, for hero skills and for
 * leader abilities. Costs are summed step by step from the current level to the target. A skill
 * upgrade checks its target, then the tomes, then the gold, and pays and saves after that.
 */
#include "economy/leader_ability_upgrade_manager.h"
#include "economy/skill_upgrade_manager.h"
#include "support/signed_in_test.h"

namespace qv {
namespace {

namespace Skills = SkillUpgradeManager;
namespace Leaders = LeaderAbilityUpgradeManager;
using TomeUpgrades = test::SignedInTest;

TEST_F(TomeUpgrades, CostOneTomeAndRisingGoldAStep) {
    // Level 0 counts as 1 and 9 is cut to 5, which leaves 4 steps and so 4 tomes.
    EXPECT_EQ(Skills::GetAggregateCost(0, 9), (TomeCost{4, 50'000}));
    EXPECT_EQ(Leaders::GetAggregateCost(2, 4), (TomeCost{2, 250'000}));
    EXPECT_EQ(Leaders::GetAggregateCost(4, 2), TomeCost{});

    profile->SetSkillLevel("Hero", 1, 2);
    profile->AddItem("SkillTomeUncommon", 3);
    profile->gold = 24'000;
    // Three tomes would be enough for level 5, so it is the gold that stops the climb from level 2
    // at 3.
    EXPECT_EQ(Skills::GetMaxAffordableLevel(*profile, "Hero", 1, ItemCategory::SkillTomeCommon), 3);
}

TEST_F(TomeUpgrades, PreviewOnlyEffectsThatGrow) {
    const auto preview = Skills::TryGetEffectPercentUpgrade(StatusEffectType::Burn, 0.2f, 4).value();
    EXPECT_EQ(std::pair(preview.currentPercent, preview.nextPercent), std::pair(26, 30));
    EXPECT_FALSE(Skills::TryGetEffectPercentUpgrade(StatusEffectType::Stun, 0.2f, 1));
    EXPECT_FALSE(Skills::TryGetEffectPercentUpgrade(StatusEffectType::Burn, 0.2f, 5));
    // One percent grows too little to change the whole percent shown, so there is no preview.
    EXPECT_FALSE(Skills::TryGetEffectPercentUpgrade(StatusEffectType::Burn, 0.01f, 1));
    EXPECT_FLOAT_EQ(Leaders::ScaleBonus(0.10f, 5), 0.22f);
    EXPECT_EQ(Leaders::ScaleBonus(0, 5), 0);
}

TEST_F(TomeUpgrades, ASkillUpgradeSaysWhatIsMissingThenPaysAndSaves) {
    const auto upgrade = [&](int target) {
        return Skills::TryUpgradeAsync(profile, "Hero", 0, ItemCategory::SkillTomeRare, target).Result();
    };
    EXPECT_EQ(upgrade(1).errorMessage, "Target level must be higher");
    EXPECT_EQ(upgrade(9).errorMessage, "Not enough rare tomes (need 4, have 0)");
    profile->AddItem("SkillTomeRare", 5);
    EXPECT_EQ(upgrade(9).errorMessage, "Not enough gold (need 50,000)");
    profile->gold = 50'001;
    EXPECT_EQ(upgrade(9).newLevel, 5);
    EXPECT_EQ(upgrade(9).errorMessage, "Already at max level");
    EXPECT_EQ(profile->gold, 1);
    EXPECT_EQ(profile->GetItemCount("SkillTomeRare"), 1);
    // The refusals save nothing; the one upgrade that paid accounts for the one save.
    EXPECT_EQ(Saves(), 1);
}

TEST_F(TomeUpgrades, ALeaderUpgradeOnTheDeviceIsForTheOfflineGameOnly) {
    profile->AddItem("SkillTomeEpic", 2);
    profile->gold = 60'000;
    EXPECT_TRUE(Leaders::TryUpgradeAsync(profile, "Hero", Rarity::Epic).Result().success);
    EXPECT_EQ(profile->GetLeaderAbilityLevel("Hero"), 2);
    EXPECT_EQ(Leaders::TryUpgrade(*profile, "Hero", Rarity::Epic).errorMessage,
              "Not enough gold (need 100,000, have 10,000)");
    GoOnline();
    // Gold is still short here, so this message shows that the online check comes before the
    // price.
    EXPECT_EQ(Leaders::TryUpgrade(*profile, "Hero", Rarity::Epic).errorMessage, "Server verification required");
}

}  // namespace
}  // namespace qv
