/*
 * Runs the offline raid backend through whole raids, from start and preparation to attempts, kill,
 * cooldown and claims. Time passes only by moving the shared Clock, so a raid has to be started
 * and its preparation skipped before an attempt can begin. Begin hands out a ticket, RaidContext
 * carries it, and Submit takes only the damage and finds the ticket there. The boss is registered
 * by pointer, so a test can change its numbers after SetUp and the backend works with the new
 * ones.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "platform/prefs.h"
#include "raid/local_raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_context.h"
#include "support/builders.h"
#include "support/offline_game.h"

namespace qv {
namespace {

// The members' order matters. The offline game is built first and torn down last, so the profile
// and the stored state are there for as long as the backend is.
class LocalRaidBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        boss.maxPoolHP = 3'000'000;
        boss.targetContributorCount = 1;
        // Both caps lie far above what the parties here can do, so the limit in play is the one
        // the ticket sets from the party's power.
        boss.attemptDamageCap = 10'000'000;
        boss.personalCycleDamageCap = 20'000'000;
        // The tiers are far apart on purpose for the tests below: one good fight passes 100,000
        // and stays well short of 2,000,000, so exactly one tier is earned.
        boss.rewardTiers = {{.damageThreshold = 100'000, .gold = 10'000},
                            {.damageThreshold = 2'000'000, .gold = 30'000}};
        boss.killBonusGold = 5'000;
        RaidBossDatabase::SetAllRaidBosses({&boss});
        for (const std::string name : {"Dunn_01", "Divov_01", "Ruvo_01", "Ruvavir_01"})
            game.profile->ownedHeroes.push_back({.heroId = name, .level = 60, .instanceId = name + "-owned"});
    }

    // Starts a raid and moves the clock one minute past the preparation, when attempts are
    // accepted. A failed assertion here leaves only this helper, and the calling test goes on.
    void StartAndOpen(RaidDifficulty tier = RaidDifficulty::Normal) {
        ASSERT_TRUE(raids.Start("", tier, true).success);
        Clock::Advance(TimeSpan::FromHours(boss.prepHours) + TimeSpan::FromMinutes(1));
    }

    // One full attempt, from ticket to outcome. It uses EXPECT because ASSERT can't be used in a
    // function that returns a value, so a refused ticket is reported and the submission still
    // runs.
    RaidAttemptOutcome Fight(std::vector<std::string> party, int64_t damage) {
        const RaidAttemptTicket ticket = raids.Begin(party);
        EXPECT_TRUE(ticket.success) << ticket.message;
        RaidContext::SetAttemptTicket(ticket.ticket);
        return raids.Submit(damage);
    }

    test::OfflineGame game;
    RaidBossDefinition boss;
    LocalRaidBackend raids;
};

TEST_F(LocalRaidBackendTest, ANewDeviceLeadsAnIdleRaidWithHardLocked) {
    const RaidStatusView status = raids.Status();
    EXPECT_EQ(status.state, RaidState::Idle);
    EXPECT_TRUE(status.isLeader);
    EXPECT_EQ(status.guildMemberCount, 1);
    EXPECT_FALSE(status.hardTierUnlocked);
    EXPECT_EQ(status.hardTierUnlockReason, "normal_duzezo_defeat_required");
    EXPECT_EQ(status.maxAttempts, 3);
    // The start is confirmed and comes from the leader, so the lock alone refuses it. It opens
    // with the first Normal kill.
    EXPECT_EQ(raids.Start("", RaidDifficulty::Hard, true).error, RaidErrorCode::HardTierLocked);
}

TEST_F(LocalRaidBackendTest, ARaidIsFoughtCappedAndClaimedOnce) {
    // The last argument confirms a Hard start. Normal does not need it, so false goes through
    // here.
    EXPECT_EQ(raids.Start("", RaidDifficulty::Normal, false).message, "Raid started");
    EXPECT_EQ(raids.Status().state, RaidState::Preparing);
    // A started raid is still preparing, and until that time is over it counts as not active for
    // an attempt.
    EXPECT_EQ(raids.Begin({"Ada", "Bran", "Cael"}).message, "No active raid");
    Clock::Advance(TimeSpan::FromHours(boss.prepHours) + TimeSpan::FromMinutes(1));

    EXPECT_EQ(raids.Begin({"Ada", "Bran"}).message, "Select 3 unused heroes for this raid party");
    EXPECT_EQ(raids.Begin({"Ada", "Bran", "Nobody"}).message, "Nobody is not owned");
    const RaidAttemptTicket ticket = raids.Begin({"Ada", "Bran", "Cael"});
    ASSERT_TRUE(ticket.success);
    // The cap is 23 times the party's power but at least 50,000. A power of 2,000 would give
    // 46,000 and be raised to 50,000, and a power of 5,000 gives 115,000.
    EXPECT_EQ(ticket.damageCap, std::max<int64_t>(50'000, 23 * ticket.partyPower));
    RaidContext::SetAttemptTicket(ticket.ticket);
    // Damage above the cap is cut down to it and the attempt still succeeds.
    const RaidAttemptOutcome outcome = raids.Submit(900'000'000);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.damageDealt, ticket.damageCap);
    // The first submission used the ticket up. RaidContext may still hold it, but it pays no
    // second time.
    EXPECT_EQ(raids.Submit(1'000).message, "Raid attempt ticket is invalid or already submitted");
    // One hero who has already fought is enough to refuse the whole party, even though the other
    // two are new.
    EXPECT_EQ(raids.Begin({"Ada", "Dunn", "Divov"}).message, "Ada is locked for this raid");

    const int64_t gold = game.profile->gold;
    // A claim does not have to wait for the raid's end. The tier reached so far is paid now, and a
    // second claim finds nothing new and leaves the gold alone.
    const RaidClaimResult claim = raids.Claim(nullptr);
    EXPECT_TRUE(claim.success);
    EXPECT_EQ(claim.summary, "Claimed: 10,000 gold");
    EXPECT_EQ(game.profile->gold, gold + 10'000);
    EXPECT_EQ(raids.Claim(nullptr).summary, "Nothing new to claim");
    EXPECT_EQ(game.profile->gold, gold + 10'000);
}

TEST_F(LocalRaidBackendTest, ANormalKillUnlocksHardAndCoolsTheRaidDown) {
    // A pool this small falls to a single party. The least cap of 50,000 would not be enough, so
    // the party needs a power of at least 2,609, as 23 times that is 60,007.
    boss.maxPoolHP = 60'000;
    StartAndOpen();
    const RaidAttemptOutcome kill = Fight({"Ada", "Bran", "Cael"}, 10'000'000);
    EXPECT_TRUE(kill.bossDefeated);
    EXPECT_EQ(kill.guildXpAwarded, boss.guildXpOnDefeat);
    const RaidStatusView status = raids.Status();
    EXPECT_EQ(status.state, RaidState::Cooldown);
    EXPECT_TRUE(status.hardTierUnlocked);
    // Hard is unlocked now, but the unconfirmed start is answered with the missing confirmation,
    // not with the cooldown that stops Normal on the next line.
    EXPECT_EQ(raids.Start("", RaidDifficulty::Hard, false).error, RaidErrorCode::HardStartConfirmationRequired);
    EXPECT_EQ(raids.Start("", RaidDifficulty::Normal, false).error, RaidErrorCode::InCooldown);
}

// A new raid replaces the contribution; what the old one earned is still there to claim.
TEST_F(LocalRaidBackendTest, RewardsNotClaimedBeforeTheNextRaidStayClaimable) {
    // With 150,000 in the pool the killing fight passes the first threshold of 100,000 and leaves
    // the second far off, so one tier and the kill bonus are earned.
    boss.maxPoolHP = 150'000;
    StartAndOpen();
    Fight({"Ada", "Bran", "Cael"}, 10'000'000);
    // Skips the length of all three stretches of a raid, and the next line three more days, so
    // neither the old raid nor its cooldown can stand in the way of the new start.
    Clock::Advance(TimeSpan::FromHours(boss.cooldownHours + boss.activeHours + boss.prepHours));
    Clock::Advance(TimeSpan::FromHours(72));
    ASSERT_TRUE(raids.Start("", RaidDifficulty::Normal, false).success);

    const RaidStatusView status = raids.Status();
    ASSERT_EQ(status.PendingRaidClaimCount(), 1);
    EXPECT_EQ(status.pendingRaidClaims[0].earnedTiers, 1);
    EXPECT_TRUE(status.pendingRaidClaims[0].killBonusAvailable);
    // The new raid starts with no damage of its own. The old result lives on only in the list of
    // pending claims.
    EXPECT_EQ(status.totalDamage, 0);

    const int64_t gold = game.profile->gold;
    // 10,000 for the first tier and 5,000 for the kill make 15,000.
    EXPECT_EQ(raids.Claim(nullptr).summary, "Claimed: 15,000 gold, 2× Duzoror shards");
    EXPECT_EQ(game.profile->gold, gold + 15'000);
    EXPECT_FALSE(raids.Status().HasPendingRaidClaims());
    EXPECT_FALSE(raids.Claim(nullptr).success);
}

TEST_F(LocalRaidBackendTest, AnAttemptBindsThePlayerToItsCycleForThreeDays) {
    boss.maxPoolHP = 60'000;
    StartAndOpen();
    Fight({"Ada", "Bran", "Cael"}, 10'000'000);
    // Bypassing the timers lets a new raid start during the cooldown. It does not lift the
    // player's own wait, which is what this test is after.
    boss.testBypassTimers = true;
    ASSERT_TRUE(raids.Start("", RaidDifficulty::Normal, false).success);
    // Three heroes who have not fought yet, so the refusal can't come from the hero lock.
    const RaidAttemptTicket refused = raids.Begin({"Dunn", "Divov", "Ruvo"});
    EXPECT_EQ(refused.error, RaidErrorCode::RaidParticipationCooldown);
    EXPECT_GT(refused.nextRaidEligibleAtUtcTicks, Clock::UtcNow().Ticks());
    // The new raid has seen no attempt, yet none remain, because a bound player can't make one.
    EXPECT_EQ(raids.Status().myAttemptsRemaining, 0);
}

TEST_F(LocalRaidBackendTest, AStartedAttemptKeepsItsHeroesAfterARestart) {
    StartAndOpen();
    ASSERT_TRUE(raids.Begin({"Ada", "Bran", "Cael"}).success);
    // A second backend stands in for the restarted game. It knows only what the first one stored
    // when the attempt began.
    LocalRaidBackend restarted;
    EXPECT_EQ(restarted.UsedHeroes(), (std::vector<std::string>{"Ada", "Bran", "Cael"}));
    EXPECT_EQ(restarted.Submit(1'000).message, "Raid attempt ticket is invalid or already submitted");
    // Beginning an attempt is what uses it up, not submitting it: 3 - 1 = 2, although no damage
    // was handed in.
    EXPECT_EQ(restarted.Status().myAttemptsRemaining, 2);
}

}  // namespace
}  // namespace qv
