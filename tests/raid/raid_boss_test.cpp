/*
 * Checks the rules a raid boss's data follows and the static context that carries a selected raid
 * into its fight. The definition tests pin thresholds, tiers and difficulty values; the database
 * test pins lookup by id. The context test follows one order of calls: select, authorize, clear,
 * select again.
 */
#include <gtest/gtest.h>

#include "base/data_assets.h"
#include "events/boss/boss_context.h"
#include "events/boss/rules/boss_definition.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"
#include "raid/raid_context.h"

namespace qv {
namespace {

TEST(RaidBossDefinition, AThresholdBelongsToItsOwnPhaseOrTier) {
    const RaidBossDefinition boss{.phases = {{.hpThreshold = 0.9f}, {.hpThreshold = 0.6f}, {.hpThreshold = 0.3f}},
                                  .rewardTiers = {{.damageThreshold = 10}, {.damageThreshold = 20}}};
    // A phase starts exactly at its threshold: 0.61 is still phase 0 and 0.6 is phase 1. Above the
    // first threshold, at 1.0, phase 0 applies too.
    for (const auto& [fraction, phase] : {std::pair{1.0f, 0}, {0.61f, 0}, {0.6f, 1}, {0.3f, 2}, {0.0f, 2}}) {
        EXPECT_EQ(boss.GetPhaseIndexForHpFraction(fraction), phase) << fraction;
    }
    EXPECT_FALSE(RaidBossDefinition().GetPhaseForHpFraction(1));
    EXPECT_EQ(boss.TiersUnlockedForDamage(19), 1);
    EXPECT_EQ(boss.HighestTierForDamage(20), &boss.rewardTiers[1]);
}

TEST(RaidBossDefinition, OnlyHardReadsTheHardValues) {
    const RaidBossDefinition boss{.hardSpeed = -5, .hardKillBonusFeaturedHeroShards = 4};
    EXPECT_EQ(boss.SpeedFor(RaidDifficulty::Hard), 1);
    // An unknown difficulty value reads the normal speed, while the Hard value of -5 above is
    // raised to 1.
    EXPECT_EQ(boss.SpeedFor(RaidDifficulty{7}), 125);
    EXPECT_EQ(boss.KillBonusFeaturedHeroShardsFor(RaidDifficulty::Normal), 0);
}

TEST(RaidBossDatabase, OnlyAnEmptyIdFallsBackToTheFirstBoss) {
    DataAssets::HideFiles();
    const auto* titan = DataAssets::Provide("Raid/Titan", RaidBossDefinition{});
    EXPECT_EQ(RaidBossDatabase::GetById(""), titan);
    EXPECT_EQ(RaidBossDatabase::GetById("InfernalTitan"), titan);
    EXPECT_FALSE(RaidBossDatabase::GetById("Other"));
}

TEST(RaidContext, TheAttemptOutlivesTheSelection) {
    const BossDefinition relicBoss;
    const RaidBossDefinition titan;
    BossContext::Select(&relicBoss, 1);
    RaidContext::Select(&titan, 45'000'000, RaidDifficulty::Hard);
    // Selecting a raid ends the relic boss's selection, so the two contexts are not active
    // together.
    EXPECT_FALSE(BossContext::IsActive());

    // A negative remaining pool keeps the selected 45,000,000, and a NaN fraction does not reach
    // the reader.
    RaidContext::AuthorizeAttempt("ticket", -1, -5, 100, -1, NAN);
    EXPECT_EQ(RaidContext::StartRemainingPoolHP(), 45'000'000);
    EXPECT_EQ(RaidContext::StartPoolFraction(), 0.5);
    EXPECT_EQ(RaidContext::PartyPower(), 0);
    // Valid values replace the earlier ones, but a fraction of 1.7 is cut to 1.
    RaidContext::AuthorizeAttempt("ticket", 7, 1, 100, -1, 1.7);
    EXPECT_EQ(RaidContext::RemainingPoolHP(), 7);
    EXPECT_EQ(RaidContext::StartPoolFraction(), 1);

    // Clear ends the selection yet keeps the ticket, which is still needed to settle the attempt.
    // The next Select wipes it, so it cannot pass to another raid.
    RaidContext::Clear();
    EXPECT_FALSE(RaidContext::IsActive());
    EXPECT_EQ(RaidContext::AttemptTicket(), "ticket");
    RaidContext::Select(&titan, 1);
    EXPECT_EQ(RaidContext::AttemptTicket(), "");
    EXPECT_EQ(RaidContext::DynamicDamageCap(), 0);
}

}  // namespace
}  // namespace qv
