// Battle pass seasons and claims, as the device and the service decide them.
#include "progression/rules/battle_pass_rules.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

// Without a fourth argument the tier has no premium reward at all, which differs from a premium
// reward with an amount of 0.
BattlePassTier Tier(int number, int xp, BattlePassReward free, std::optional<BattlePassReward> premium = {}) {
    return {.tierNumber = number, .xpRequired = xp, .freeReward = std::move(free), .premiumReward = std::move(premium)};
}

BattlePassReward Gold(int amount) { return {.rewardType = BattlePassRewardType::Gold, .rewardAmount = amount}; }

TEST(BattlePassRulesTest, TheCurrentTierIsTheHighestUnlockedWhateverTheOrder) {
    BattlePassData season;
    // A season without tiers gives 0 for both, however much XP the player has.
    EXPECT_EQ(season.MaxXp(), 0);
    EXPECT_EQ(season.CurrentTierForXp(500), 0);
    season.tiers = {Tier(1, 100, Gold(1)), Tier(2, 250, Gold(1))};
    // The requirement is inclusive: 250 XP reaches the tier that asks for 250, and 249 stays at
    // tier 1.
    for (const auto [xp, tier] : {std::pair{250, 2}, {249, 1}, {99, 0}}) EXPECT_EQ(season.CurrentTierForXp(xp), tier);
    // Numbers and requirements run in opposite directions here. 60 XP unlocks tier 3 but not tier
    // 1, and the maximum is the largest requirement, 400, not that of the highest tier number.
    season.tiers = {Tier(3, 50, Gold(1)), Tier(1, 400, Gold(1))};
    EXPECT_EQ(season.CurrentTierForXp(60), 3);
    EXPECT_EQ(season.MaxXp(), 400);
}

TEST(BattlePassRulesTest, ThePremiumSummaryCountsWhatTheTrackPaysAndWhatIsReadyToClaim) {
    const auto reward = [](BattlePassRewardType type, int amount, std::string key = {}) {
        return BattlePassReward{.icon = key + ".png", .rewardType = type, .rewardAmount = amount, .rewardItemKey = key};
    };
    BattlePassData season;
    season.tiers = {Tier(1, 100, Gold(1), reward(BattlePassRewardType::Gem, 50)),
                    Tier(2, 200, Gold(1), reward(BattlePassRewardType::HeroShard, 10, "Seraphine")),
                    Tier(3, 300, Gold(1), reward(BattlePassRewardType::Item, 2, "EpicChest")),
                    Tier(4, 400, Gold(1), reward(BattlePassRewardType::Gold, 0)),  // no reward at all
                    Tier(5, 500, Gold(1), reward(BattlePassRewardType::HeroShard, 20, "Seraphine"))};
    PlayerProfile profile;
    // 300 XP unlocks tiers 1 to 3, and tier 1 is already claimed, which leaves two ready. The
    // premium pass is not bought in this profile, so ready does not depend on owning it.
    profile.battlePassXp = 300;
    profile.MarkPremiumTierClaimed(1);
    const auto track = BattlePassRules::SummarizePremiumTrack(season, &profile, "Seraphine");
    EXPECT_EQ(track.rewards, 4);
    EXPECT_EQ(track.ready, 2);  // tiers 2 and 3
    EXPECT_EQ(track.gems, 50);
    // Adds up the amounts, so one tier with two chests counts as 2. The shards work the same way:
    // 10 + 20 = 30 over two tiers.
    EXPECT_EQ(track.chests, 2);
    EXPECT_EQ(track.heroShards, 30);
    EXPECT_EQ(track.heroTiers, (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(track.heroIcon, "Seraphine.png");
    // Without a profile nothing can be ready.
    EXPECT_EQ(BattlePassRules::SummarizePremiumTrack(season, nullptr, "Seraphine").ready, 0);
}

TEST(BattlePassRulesTest, AClaimNeedsTheTierThePremiumPassAndAnUnclaimedReward) {
    PlayerProfile profile;
    const BattlePassTier tier = Tier(5, 100, Gold(300), Gold(900));
    profile.battlePassXp = 99;
    EXPECT_EQ(BattlePassRules::ClaimObstacle(profile, tier, false), "tier_locked");
    // At exactly 100 XP the tier is open, and the missing premium pass becomes the obstacle.
    profile.battlePassXp = 100;
    EXPECT_EQ(BattlePassRules::ClaimObstacle(profile, tier, true), "premium_required");
    ASSERT_TRUE(BattlePassRules::Claim(profile, tier, false, true));
    EXPECT_EQ(profile.gold, 300);
    // The two tracks are claimed separately: the free claim does not block the premium one, which
    // brings the gold to 300 + 900 = 1,200.
    EXPECT_EQ(BattlePassRules::ClaimObstacle(profile, tier, false), "already_claimed");
    profile.battlePassPremium = true;
    ASSERT_TRUE(BattlePassRules::Claim(profile, tier, true, true));
    EXPECT_EQ(profile.gold, 1'200);
    // A repeated claim returns false and leaves the gold as it was.
    EXPECT_FALSE(BattlePassRules::Claim(profile, tier, true, true));
    EXPECT_EQ(profile.gold, 1'200);
}

TEST(BattlePassRulesTest, ARewardThatNamesNothingIsRefusedAndStaysUnclaimed) {
    PlayerProfile profile;
    profile.battlePassXp = 1'000;
    for (const BattlePassRewardType type : {BattlePassRewardType::Item, BattlePassRewardType::HeroShard}) {
        // The requirement is 0, so the missing item key is the one thing that can stop the claim.
        // The tier must stay unmarked, or the player would lose it for nothing.
        const BattlePassTier tier = Tier(2, 0, {.rewardType = type, .rewardAmount = 5});
        EXPECT_EQ(BattlePassRules::ClaimObstacle(profile, tier, false), "reward_unavailable");
        EXPECT_FALSE(BattlePassRules::Claim(profile, tier, false, true));
        EXPECT_FALSE(profile.IsFreeTierClaimed(2));
    }
    const BattlePassTier ore =
        Tier(3, 0, {.rewardType = BattlePassRewardType::Item, .rewardAmount = 5, .rewardItemKey = "UpgradeIronOre"});
    ASSERT_TRUE(BattlePassRules::Claim(profile, ore, false, true));
    EXPECT_EQ(profile.GetItemCount("UpgradeIronOre"), 5);
    // Asks for 9 when the profile holds 5: it takes what is there, ends at 0 instead of a negative
    // count, and still reports success.
    EXPECT_TRUE(BattlePassRules::TakeBack(profile, "Item", "UpgradeIronOre", 9));
    EXPECT_EQ(profile.GetItemCount("UpgradeIronOre"), 0);
}

TEST(BattlePassRulesTest, RequestIdsAreStableAndClean) {
    EXPECT_EQ(BattlePassRules::BuildBattlePassRequestId("season_1", 5, false), "battle_pass_season_1_5_free");
    // The space and the exclamation mark each become an underscore. The second one stands next to
    // the separator, hence the double underscore.
    EXPECT_EQ(BattlePassRules::BuildBattlePassRequestId("s 1!", 2, true), "battle_pass_s_1__2_premium");
    // The seven parts that are not given are written as 0, so the id has the same shape however
    // many are passed.
    EXPECT_EQ(BattlePassRules::BuildRequestId("ab"), "ab_0_0_0_0_0_0_0");
    // The accented letter is kept, which a check for plain ASCII letters would not do.
    EXPECT_EQ(BattlePassRules::BuildRequestId("é9"), "é9_0_0_0_0_0_0_0");
}

TEST(BattlePassRulesTest, ExperienceStopsAtTheDailyCapAndAtTheCeiling) {
    using BattlePassRules::CreditableXp;
    // Arguments: the XP offered, the XP held, the season's ceiling, the daily cap and the XP
    // already earned today. Here 3,000 - 2,995 leaves room for 5.
    EXPECT_EQ(CreditableXp(10, 2'995, 3'000, 0, 0), 5);
    EXPECT_EQ(CreditableXp(10, 0, 3'000, 100, 95), 5);
    // Already 40 over the cap: the result is 0, not a negative amount.
    EXPECT_EQ(CreditableXp(10, 0, 3'000, 100, 140), 0);
    // A cap of 0 means no daily limit, so the 40 earned today do not matter.
    EXPECT_EQ(CreditableXp(10, 0, 3'000, 0, 40), 10);
}

}  // namespace
}  // namespace qv
