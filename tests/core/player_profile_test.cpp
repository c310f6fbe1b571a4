/*
 * Checks the rules by which a player's profile changes: items, stars, missions, the season pass,
 * gear, shards and the trusted clock, along with the local shard cache and the display name rules.
 * Most tests fill a fresh PlayerProfile, call its methods in order and read the result back,
 * sometimes as JSON to fix the stored form. Shard changes also reach the cache in Prefs, which is
 * shared by the process and must not harm the profile when it fails.
 */
#include <gmock/gmock.h>

#include <climits>
#include "core/profile/display_name_utility.h"
#include "core/profile/player_profile.h"
#include "heroes/local_shards_cache.h"
#include "platform/prefs.h"
#include "support/builders.h"
#include "support/test_log.h"
#include "support/test_time.h"

namespace qv::test {
namespace {

using testing::ElementsAre;

TEST(PlayerProfile, InventoryTreatsLegacyNamesAsOneKey) {
    PlayerProfile profile;
    profile.inventory = {{"Rare Tome", 3}, {"Junk", 0}, {"SkillTomeRare", 4}};
    // The padded legacy name counts as SkillTomeRare, so the total is 3 + 4 + 2 = 9, spread over
    // two entries.
    profile.AddItem(" Rare Skill Tome ", 2);
    EXPECT_EQ(profile.GetItemCount("SkillTomeRare"), 9);

    // Ten exceed the nine owned, so nothing may change, not even the empty Junk entry. The
    // successful removal afterwards folds the aliases into one entry of 9 - 6 = 3 and drops Junk.
    EXPECT_FALSE(profile.RemoveItem("Rare Tome", 10));
    EXPECT_EQ(profile.inventory.size(), 3u);
    EXPECT_TRUE(profile.RemoveItem("Rare Tome", 6));
    EXPECT_EQ(ToJsonText(profile.inventory), R"([{"itemTypeName":"SkillTomeRare","count":3}])");

    profile.inventory.push_back({"Rare Tome", 5});
    // The new count replaces the sum over the aliases, 3 + 5, and not just the entry whose name
    // matches.
    profile.SetItemCount("SkillTomeRare", 1);
    EXPECT_EQ(ToJsonText(profile.inventory), R"([{"itemTypeName":"SkillTomeRare","count":1}])");
}

// Adding to a full count saturates at INT_MAX, where plain int addition would overflow.
TEST(PlayerProfile, HugeCountsDoNotWrap) {
    PlayerProfile profile;
    profile.AddItem("UpgradeIronOre", INT_MAX);
    profile.AddItem("UpgradeIronOre", 1);
    EXPECT_EQ(profile.GetItemCount("UpgradeIronOre"), INT_MAX);
}

TEST(PlayerProfile, StarsNeverFallAndMilestonesAreKeptPerTier) {
    PlayerProfile profile;
    // Five stars are clamped to 3, and the later, poorer result neither lowers them nor lists the
    // stage twice.
    profile.ApplyVerifiedStageProgress("1-1", 5);
    profile.ApplyVerifiedStageProgress("1-1", 2);
    EXPECT_EQ(profile.GetStarsForStage("1-1"), 3);
    EXPECT_THAT(profile.clearedStages, ElementsAre("1-1"));

    // The overload without a tier means Tier1, so both calls claim one milestone, stored under the
    // short key. Higher tiers carry a prefix, which keeps their claims apart.
    profile.MarkChapterStarRewardClaimed(3, 15);
    profile.MarkChapterStarRewardClaimed(ContentDifficultyTier::Tier1, 3, 15);
    EXPECT_FALSE(profile.IsChapterStarRewardClaimed(ContentDifficultyTier::Tier2, 3, 15));
    profile.MarkChapterStarRewardClaimed(ContentDifficultyTier::Tier2, 3, 15);
    EXPECT_THAT(profile.claimedChapterStarRewards, ElementsAre("3:15", "difficulty/tier_2/campaign/chapter:3:15"));
}

// Only the missions named in the call are reset, which is why "lifetime" keeps its 8. A profile
// that was never reset counts as being on a new day; the second call finds the day already handled
// and leaves the fresh progress alone.
TEST(PlayerProfile, NewDayResetsOnlyDailyMissionsAndOnlyOnce) {
    PlayerProfile profile;
    profile.missionProgress = {{"daily", 3, true}, {"lifetime", 8, true}};
    profile.dailyBundleClaimed = true;
    EXPECT_TRUE(profile.ResetDailyMissionsIfNewDay({"daily"}));
    EXPECT_FALSE(profile.IsMissionClaimed("daily"));
    EXPECT_FALSE(profile.dailyBundleClaimed);
    EXPECT_EQ(profile.GetMissionProgress("lifetime"), 8);

    profile.SetMissionProgress("daily", 1);
    EXPECT_FALSE(profile.ResetDailyMissionsIfNewDay({"daily"}));
    EXPECT_EQ(profile.GetMissionProgress("daily"), 1);
}

TEST(PlayerProfile, NewSeasonClearsThePass) {
    PlayerProfile profile{
        .battlePassXp = 90, .battlePassPremium = true, .claimedFreeTiers = {1}, .battlePassSeasonId = "s1"};
    EXPECT_FALSE(profile.ResetBattlePassIfNewSeason("s1"));
    EXPECT_TRUE(profile.ResetBattlePassIfNewSeason("s2"));
    EXPECT_FALSE(profile.IsFreeTierClaimed(1));
    EXPECT_FALSE(profile.battlePassPremium);
    EXPECT_EQ(profile.battlePassXp, 0);
}

TEST(PlayerProfile, EquippingAWornPieceMovesIt) {
    PlayerProfile profile;
    profile.ownedGear = {MakeGear("boots", GearSlot::Boots)};
    profile.EquipGear("A", "boots");
    // The id is read from the very slot that this call empties. EquipGear needs its own copy
    // before clearing A, or B would end up with an empty id.
    profile.EquipGear("B", profile.FindEquipment("A")->bootsInstanceId);
    profile.EquipGear("B", "not-owned");
    EXPECT_EQ(profile.FindEquipment("A")->bootsInstanceId, "");
    EXPECT_EQ(profile.FindEquipment("B")->bootsInstanceId, "boots");
}

// Unlocking costs 10 shards, so 9 fail. Of the 340 given, 10 unlock the hero, 230 pay for the five
// steps from one star to six, and 100 remain when the sixth step is refused. The name and the id
// with "_01" must reach the same hero and the same shards throughout.
TEST(PlayerProfile, ShardsUnlockAndStarAHeroToTheTop) {
    InstallHeroes({MakeHero("Ruvo")});
    PlayerProfile profile;
    profile.AddShards("Ruvo", 9);
    EXPECT_FALSE(profile.TryUnlockHeroFromShards("Ruvo"));
    profile.AddShards("Ruvo", 1 + 230 + 100);
    EXPECT_TRUE(profile.TryUnlockHeroFromShards("Ruvo_01"));
    EXPECT_FALSE(profile.TryUnlockHeroFromShards("Ruvo"));
    EXPECT_EQ(profile.ownedGear.size(), 6u);
    EXPECT_EQ(profile.ownedHeroes.at(0).instanceId.size(), 16u);

    for (const char* name : {"Ruvo", "Ruvo_01", "Ruvo", "Ruvo_01", "Ruvo"}) EXPECT_TRUE(profile.TryStarUpHero(name));
    EXPECT_FALSE(profile.TryStarUpHero("Ruvo"));
    EXPECT_EQ(profile.GetHeroStars("Ruvo"), 6);
    EXPECT_EQ(profile.GetShardCount("Ruvo"), 100);
}

// Zero stars are treated as one: the price is that of the step from 1, and the hero ends at 2
// rather than 1.
TEST(PlayerProfile, AStoredZeroStarHeroStarsUpFromOneStar) {
    InstallHeroes({MakeHero("Ruvo")});
    PlayerProfile profile;
    profile.ownedHeroes = {OwnedHeroData::CreateNew("Ruvo_01")};
    profile.ownedHeroes[0].stars = 0;
    profile.AddShards("Ruvo", 20);
    EXPECT_TRUE(profile.TryStarUpHero("Ruvo"));
    EXPECT_EQ(profile.GetHeroStars("Ruvo"), 2);
    EXPECT_EQ(profile.GetShardCount("Ruvo"), 20 - HeroData::GetStarUpgradeCost(1));
}

TEST(PlayerProfile, ServerClockRunsOnAndRefusesNonsense) {
    PlayerProfile profile;
    EXPECT_FALSE(profile.TryGetTrustedServerUtc());
    const DateTime serverTime(2030, 1, 1);
    profile.CaptureTrustedServerUtc(serverTime.UnixMilliseconds());
    StepSeconds(2);
    EXPECT_NEAR((profile.TryGetTrustedServerUtc().value() - serverTime).TotalSeconds(), 2, 0.1);
    // A value beyond any real date also discards the good time captured before, so the profile
    // reports no time instead of a stale one.
    profile.CaptureTrustedServerUtc(INT64_MAX);
    EXPECT_FALSE(profile.TryGetTrustedServerUtc());
}

TEST(LocalShardsCache, OnlyRaisesCountsOfTheSameAccount) {
    const auto saved = MakeProfile();
    saved->heroShards = {{"Ruvo", 40}, {"Diza", 10}, {"Divov", 2}, {"Vazada", 7}};
    LocalShardsCache::SaveToPrefs(*saved);

    PlayerProfile stranger;
    LocalShardsCache::MergeIntoProfile(stranger);
    EXPECT_TRUE(stranger.heroShards.empty());

    const auto loaded = MakeProfile();
    loaded->heroShards = {{"Ruvo", 25}, {"Diza", 25}};
    loaded->trustedDungeonProgressWeek = 0;
    // The merge takes the higher count per hero: Ruvo rises from 25 to 40, Diza stays at 25 and
    // Divov appears with 2. That makes 15 + 2 = 17 shards in the log. Vazada's cached 7 are not
    // restored.
    LocalShardsCache::MergeIntoProfile(*loaded);
    EXPECT_EQ(ToJsonText(loaded->heroShards),
              R"([{"heroId":"Ruvo","count":40},{"heroId":"Diza","count":25},{"heroId":"Divov","count":2}])");
    EXPECT_TRUE(WasLogged("Merged 17 shards"));
}

TEST(LocalShardsCache, ABrokenStoreNeverHurtsTheProfile) {
    PlayerProfile profile;
    Prefs::SetString("local_hero_shards_v1_anon", "[{");
    LocalShardsCache::MergeIntoProfile(profile);
    EXPECT_TRUE(WasLogged("unreadable cache"));

    Prefs::SimulateFullDisk(true);
    // The write to the cache fails here, but the shards must still be counted in memory.
    profile.AddShards("Ruvo", 3);
    EXPECT_EQ(profile.GetShardCount("Ruvo"), 3);
    EXPECT_TRUE(WasLogged("[LocalShardsCache] Save failed: "));
}

// Length is judged on the trimmed name, from 3 to 16 characters, before the pattern. The
// 17-character case also starts with a digit, yet it must report TooLong.
TEST(DisplayNameUtility, RefusesByLengthBeforePattern) {
    const std::pair<const char*, const char*> cases[] = {
        {"  ", "TooShort"},   {" ab ", "TooShort"}, {"1bcdefghijklmnopq", "TooLong"}, {"1abc", "Invalid"},
        {"Søren", "Invalid"}, {"a b c", "Invalid"}, {"abcdefghijklmn_9", ""}};
    for (const auto& [name, code] : cases) EXPECT_EQ(DisplayNameUtility::Validate(name).errorCode, code) << name;
    EXPECT_EQ(DisplayNameUtility::Validate(" abc ").finalName, "abc");
}

// A trailing number is stripped before a new one is added, and Hero steps in when nothing is left.
// The 16-letter base is cut to 12 so that four digits still fit the limit of 16. A base with a
// forbidden character is replaced outright.
TEST(DisplayNameUtility, AlwaysSuggestsValidNames) {
    const std::pair<const char*, const char*> cases[] = {{"Knight_42", "Knight[0-9]{2,4}"},
                                                         {"123", "Hero[0-9]{2,4}"},
                                                         {"Abcdefghijklmnop", "Abcdefghijkl[0-9]{2,4}"},
                                                         {"no good", "Hero_[0-9]{4}"}};
    for (const auto& [base, pattern] : cases) {
        EXPECT_THAT(DisplayNameUtility::SuggestVariants(base, 3),
                    testing::AllOf(testing::SizeIs(3), testing::Each(testing::MatchesRegex(pattern))));
    }
}

}  // namespace
}  // namespace qv::test
