/*
 * Checks the raid's rules as plain calculations on records, with no scene, backend or waiting. A
 * boss definition is turned into a snapshot on the raid record, claims are paid from that
 * snapshot, and the contribution remembers what was already paid, so the order of claims matters.
 * The other tests cover how damage is capped, how the pool follows the guild's size, what a new
 * raid fixes at its start and which parties may attack.
 */
#include <gtest/gtest.h>

#include "raid/rules/raid_attempt_rules.h"
#include "raid/rules/raid_rewards.h"
#include "raid/rules/raid_start_rules.h"
#include "support/builders.h"

namespace qv {
namespace {

// The amounts differ from one another so that a sum shows which rewards went into it: 100,000 and
// 50,000 gold for the tiers and 20,000 for the kill, with 2 and 1 Duzoror shards.
RaidBossDefinition TwoTierBoss() {
    return RaidBossDefinition{
        .maxPoolHP = 1'000,
        .rewardTiers = {{.damageThreshold = 100, .gold = 100'000, .items = {{ItemCategory::RelicShardEpic, 3}}},
                        {.damageThreshold = 500, .gold = 50'000, .duzororShards = 2}},
        .killBonusGold = 20'000,
        .killBonusDuzororShards = 1};
}

// The gold bonus has to go in here, because Take is given only the raid and the contribution.
RaidMetaRecord RaidOf(const RaidBossDefinition& boss, int goldBonus = 0) {
    RaidMetaRecord raid{.raidBossId = boss.raidId, .maxPoolHP = boss.maxPoolHP};
    RaidRewards::BuildSnapshot(raid, boss, goldBonus);
    return raid;
}

// The percentage is held between 0 and 30: 45 pays the same 150,000 * 1.3 = 195,000 as 30 does,
// and -5 takes nothing away.
TEST(RaidRewards, TheGuildBonusRaisesGoldUpToThirtyPercent) {
    EXPECT_EQ(RaidRewards::ApplyRewardGoldBonus(150'000, 30), 195'000);
    EXPECT_EQ(RaidRewards::ApplyRewardGoldBonus(150'000, 45), 195'000);
    EXPECT_EQ(RaidRewards::ApplyRewardGoldBonus(150'000, -5), 150'000);
    EXPECT_EQ(RaidRewards::ApplyRewardGoldBonus(0, 30), 0);
}

TEST(RaidRewards, EachTierAndTheKillBonusArePaidOnce) {
    const RaidBossDefinition boss = TwoTierBoss();
    const RaidMetaRecord raid = RaidOf(boss, 10);
    RaidContributionRecord contribution{.totalDamage = 200};
    // 200 damage passes the threshold of 100 but not that of 500, so one tier pays 100,000 gold
    // plus 10 percent. Take also marks the tier in the contribution, so the repeated calls below
    // find nothing.
    const auto first = RaidRewards::Take(raid, contribution);
    EXPECT_EQ(first.tiersClaimed, 1);
    EXPECT_EQ(first.gold, 110'000);
    EXPECT_EQ(RaidRewards::BuildSummary(first), "Claimed: 110,000 gold, 3× Epic Relic Shard");
    EXPECT_FALSE(RaidRewards::Describe(RaidRewards::Take(raid, contribution)).success);
    EXPECT_EQ(RaidRewards::Describe(RaidRewards::Take(raid, contribution)).summary, "Nothing new to claim");

    // Reaching 1,000 passes the second tier and matches the whole pool, which brings the kill
    // bonus too: (50,000 + 20,000) * 1.1 = 77,000 gold and 2 + 1 = 3 shards. The first tier is not
    // paid again.
    contribution.totalDamage = 1'000;
    const auto rest = RaidRewards::Take(raid, contribution);
    EXPECT_EQ(rest.tiersClaimed, 1);
    EXPECT_TRUE(rest.killBonusClaimed);
    EXPECT_EQ(rest.gold, 77'000);
    EXPECT_EQ(RaidRewards::BuildSummary(rest), "Claimed: 77,000 gold, 3× Duzoror shards");
    EXPECT_FALSE(RaidRewards::Take(raid, contribution).killBonusClaimed);

    auto profile = test::MakeProfile();
    // Compared as a difference, so the test does not depend on the gold that a built profile
    // starts with.
    const int64_t gold = profile->gold;
    RaidRewards::Apply(rest, *profile);
    EXPECT_EQ(profile->gold, gold + 77'000);
    EXPECT_EQ(profile->GetShardCount("Duzoror"), 3);
    EXPECT_EQ(profile->GetShardCount("Zure"), 0);
}

// Each entry spoils one thing in an otherwise valid snapshot: two tiers with the same threshold,
// 13 tiers, a featured hero that is not accepted, an empty revision and a negative kill bonus.
TEST(RaidRewards, ADamagedSnapshotIsRebuiltFromTheBoss) {
    const RaidBossDefinition boss = TwoTierBoss();
    const std::vector<std::function<void(RaidMetaRecord&)>> damages = {
        [](RaidMetaRecord& r) { r.rewardTierSnapshot[1].damageThreshold = 100; },
        [](RaidMetaRecord& r) { r.rewardTierSnapshot.resize(13, r.rewardTierSnapshot[0]); },
        [](RaidMetaRecord& r) {
            r.rewardTierSnapshot[0].featuredHeroId = "Ada", r.rewardTierSnapshot[0].featuredHeroShards = 5;
        },
        [](RaidMetaRecord& r) { r.rewardRevision.clear(); },
        [](RaidMetaRecord& r) { r.killBonusGoldSnapshot = -1; },
    };
    for (size_t i = 0; i < damages.size(); ++i) {
        // A fresh record for each round keeps one damage from hiding behind another.
        RaidMetaRecord raid = RaidOf(boss);
        ASSERT_TRUE(RaidRewards::HasValidRewardSnapshot(raid));
        damages[i](raid);
        EXPECT_FALSE(RaidRewards::HasValidRewardSnapshot(raid)) << i;
        EXPECT_TRUE(RaidRewards::EnsureRewardSnapshot(raid, &boss, 0)) << i;
        EXPECT_EQ(raid.rewardTierSnapshot.size(), 2u) << i;
    }
    RaidMetaRecord valid = RaidOf(boss);
    // False means that nothing had to be rebuilt, so a valid snapshot is left as it was.
    EXPECT_FALSE(RaidRewards::EnsureRewardSnapshot(valid, &boss, 0));
    // The same 5 shards are accepted for Zure, so the Ada case above fails over the hero and not
    // over the count.
    EXPECT_TRUE(RaidRewards::ValidFeaturedHeroReward("Zure", 5));
}

TEST(RaidAttemptRules, AnAttemptIsCappedByPowerThenByWhatIsLeft) {
    RaidMetaRecord raid{.maxPoolHP = 72'000'000, .personalDamageCapSnapshot = 20'000'000};
    raid.hardAttemptCap = 10'000'000;
    EXPECT_EQ(RaidAttemptRules::AttemptDamageCap(raid, 1'000), 50'000);
    // This is 23 damage per point of power. The same rate would give 23,000 for a power of 1,000,
    // where 50,000 is granted instead, and 23,000,000 for 1,000,000, where hardAttemptCap holds it
    // to 10,000,000.
    EXPECT_EQ(RaidAttemptRules::AttemptDamageCap(raid, 100'000), 2'300'000);
    EXPECT_EQ(RaidAttemptRules::AttemptDamageCap(raid, 1'000'000), 10'000'000);

    auto full = RaidAttemptRules::AcceptDamage(raid, 5'000'000, 2'300'000, 0);
    EXPECT_EQ(full.damage, 2'300'000);
    EXPECT_FALSE(full.personalCapClipped);
    // Only 20,000,000 - 19,000,000 = 1,000,000 is left of the personal cap, less than the
    // attempt's own 2,300,000. The flag is set for this cut alone: the call before it was also
    // cut, by the attempt cap, and leaves it false.
    auto clipped = RaidAttemptRules::AcceptDamage(raid, 5'000'000, 2'300'000, 19'000'000);
    EXPECT_EQ(clipped.damage, 1'000'000);
    EXPECT_TRUE(clipped.personalCapClipped);
    // Negative damage counts as 0, so it can't lower a total.
    EXPECT_EQ(RaidAttemptRules::AcceptDamage(raid, -40, 2'300'000, 0).damage, 0);
}

TEST(RaidAttemptRules, TheDefaultPoolIsShareOfTheTargetHeadcount) {
    const RaidBossDefinition boss;
    EXPECT_EQ(RaidAttemptRules::PoolFor(boss, RaidDifficulty::Normal, 14), 72'000'000);
    // Members beyond 14 do not make the Normal pool any larger.
    EXPECT_EQ(RaidAttemptRules::PoolFor(boss, RaidDifficulty::Normal, 40), 72'000'000);
    EXPECT_EQ(RaidAttemptRules::PoolFor(boss, RaidDifficulty::Hard, 18), 90'000'000);
    // A guild of one faces a pool within its own personal cap.
    EXPECT_LE(RaidAttemptRules::PoolFor(boss, RaidDifficulty::Normal, 1), boss.personalCycleDamageCap);
    // Below 14 members the pool shrinks in proportion, in whole numbers: 216,000,000 / 14 gives
    // 15,428,571 and drops the fraction.
    EXPECT_EQ(RaidAttemptRules::PoolFor(boss, RaidDifficulty::Normal, 3), 72'000'000 * 3 / 14);
}

// Most expected values come from the boss and the rules themselves, so this checks that the Hard
// tier's values reach the record, not what those values are.
TEST(RaidStartRules, ANewRaidFixesItsPoolCapsAndRewardsForItsGuild) {
    const RaidBossDefinition boss = TwoTierBoss();
    const RaidMetaRecord raid = RaidStartRules::NewRaid({.boss = &boss,
                                                         .tier = RaidDifficulty::Hard,
                                                         .memberCount = 3,
                                                         .startedByName = "Ada",
                                                         .capPolicySource = "service-raid-snapshot",
                                                         .guildGoldBonusPercent = 10,
                                                         .now = 1'000});
    EXPECT_EQ(raid.difficultyTier, RaidDifficulty::Hard);
    EXPECT_EQ(raid.maxPoolHP, RaidAttemptRules::PoolFor(boss, RaidDifficulty::Hard, 3));
    EXPECT_EQ(raid.hardAttemptCap, boss.AttemptDamageCapFor(RaidDifficulty::Hard));
    EXPECT_EQ(raid.personalDamageCapSnapshot, boss.PersonalCycleDamageCapFor(RaidDifficulty::Hard));
    EXPECT_EQ(raid.dynamicCapFloor, RaidAttemptRules::DYNAMIC_CAP_FLOOR);
    EXPECT_EQ(raid.capPolicySource, "service-raid-snapshot");
    EXPECT_EQ(raid.rewardGoldBonusPercent, 10);
    EXPECT_EQ(raid.rewardTierSnapshot.size(), boss.RewardTiersFor(RaidDifficulty::Hard).size());
    EXPECT_GT(raid.activeEndsUtcTicks, 1'000);
}

// Names are trimmed before they are compared, so "Ada" and "Ada " are the same hero twice. A party
// that breaks a rule gives no value at all instead of a shortened list.
TEST(RaidAttemptRules, APartyIsOneToThreeDistinctNames) {
    EXPECT_EQ(RaidAttemptRules::CanonicalParty({" Ada ", "Bran"}), (std::vector<std::string>{"Ada", "Bran"}));
    EXPECT_FALSE(RaidAttemptRules::CanonicalParty({}));
    EXPECT_FALSE(RaidAttemptRules::CanonicalParty({"Ada", "Ada "}));
    EXPECT_FALSE(RaidAttemptRules::CanonicalParty({"Ada", ""}));
    EXPECT_FALSE(RaidAttemptRules::CanonicalParty({"A", "B", "C", "D"}));
    // Each started group of three heroes gives one attempt: 4 heroes make 2 and 7 make 3, while
    // none make 0.
    for (const auto& [heroes, attempts] : {std::pair{0, 0}, {1, 1}, {3, 1}, {4, 2}, {7, 3}}) {
        EXPECT_EQ(RaidAttemptRules::AttemptsFor(heroes), attempts) << heroes;
    }
}

}  // namespace
}  // namespace qv
