/*
 * Checks the offline weekly and limited events: how results score, when rewards open and that each
 * is paid once. Scores reach an event through a played ladder attack, a direct call to its
 * recorder or values set on the profile, and claims go through the backend. The event state is
 * saved, so tests restart the game, fill the disk or move the clock between two claims. The clock
 * starts on the same Saturday for each test, and the event ids and day counts depend on that.
 */
#include <gtest/gtest.h>

#include "backend/offline/events/local_weekly_arena_event_stats.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "base/clock.h"
#include "core/heroes/hero_talent_system.h"
#include "platform/prefs.h"
#include "support/builders.h"
#include "support/offline_game.h"

namespace qv {
namespace {

using Limited = LocalLimitedProgressEventState;

// Tests start on a Saturday, during both of these.
const std::string kClash = "arenaclash_20261225";
const std::string kExpedition = "astral_expedition_20261225";

class OfflineEvents : public testing::Test {
protected:
    // Scores a made-up ladder result without touching the ladder. The ranks are fixed, so wins
    // that pay a bounty are worth the same 150 points. The recorder fills in the event fields of
    // the result, and success then tells whether it took the ticket.
    LadderAttackResult Score(const std::string& ticket, const std::string& target, bool won,
                             const std::string& eventId = kClash, int scoringVersion = 2) {
        LadderAttackResult result{
            .success = true, .attackerWon = won, .oldRank = 30, .newRank = 25, .arenaEventOpponentRank = 4};
        result.success = LocalWeeklyArenaEventStats::RecordAcceptedResult(*game.profile, result, target, ticket,
                                                                          eventId, scoringVersion);
        return result;
    }

    // Each bit of the mask asks for one milestone: 3 means the first two, 4 the third alone.
    LimitedProgressEventClaimResult ClaimExpedition(int mask, const std::string& requestId) {
        return game.backend->ClaimLimitedProgressEventRewards(kExpedition, mask, requestId).Result();
    }

    LimitedProgressEventStatus LimitedStatus() { return game.backend->GetLimitedProgressEventStatus().Result(); }

    test::OfflineGame game;
};

TEST_F(OfflineEvents, ABountyIsPaidOnceADayAndATicketScoresOnce) {
    // Rank 0 means that the player has no score yet.
    EXPECT_EQ(game.backend->GetWeeklyArenaEventStatus().Result().rank, 0);
    EXPECT_EQ(Score("t1", "a", true).arenaEventScore, 150);
    // A second win over the same target that day pays no bounty, but still counts as progress.
    const LadderAttackResult again = Score("t2", "a", true);
    EXPECT_TRUE(again.arenaEventBountyAlreadyClaimedToday && again.arenaEventProgressAdded);
    // A repeated ticket reports its 150 points again without adding them, as the score below
    // shows; the same ticket with another outcome is refused.
    EXPECT_EQ(Score("t1", "a", true).arenaEventPointsAwarded, 150);
    EXPECT_FALSE(Score("t1", "a", false).success);
    // The refusal leaves t3 unused, so the next day can still score with it.
    EXPECT_FALSE(Score("t3", "a", true, kClash, 1).success);
    EXPECT_EQ(game.profile->weeklyArenaEventScore, 150);

    Clock::Advance(TimeSpan::FromDays(1));
    EXPECT_EQ(Score("t3", "a", true).arenaEventScore, 300);
    // Nine defeats bring the battles to the cap on progress, so t13 adds none.
    for (int battle = 4; battle <= 12; ++battle) Score(fmt::format("t{}", battle), "b", false);
    EXPECT_FALSE(Score("t13", "b", false).arenaEventProgressAdded);

    // A ticket of a week before the profile's scores nothing, in that week or this one: the event's week never goes
    // back, and this week's score is its own.
    const int score = game.profile->weeklyArenaEventScore;
    // Scoring version 1 is accepted with this older week's id, though it was refused for the
    // current one.
    const LadderAttackResult old = Score("old", "a", true, "arenaclash_20260724", 1);
    EXPECT_TRUE(old.success);
    EXPECT_EQ(old.arenaEventPointsAwarded, 0);
    EXPECT_EQ(game.profile->weeklyArenaEventScore, score);
    EXPECT_EQ(game.profile->weeklyArenaEventId, kClash);
}

// A device clock stepped back and forth across midnight opens no day's bounties again: each day's is paid once.
TEST_F(OfflineEvents, ABountyIsPaidOnceADayWhicheverWayTheClockStepsAcrossMidnight) {
    const DateTime midnight = Clock::UtcNow().Date().AddDays(1);
    int paid = 0;
    int ticket = 0;
    // The clock stands before midnight three times and after it twice. The first visit to each day
    // pays, and the three returns must not.
    for (const double seconds : {-20.0, 20.0, -10.0, 10.0, -5.0}) {
        Clock::SetVirtual(midnight.AddSeconds(seconds));
        // Each step needs a fresh ticket: a repeated one would report its old points again and be
        // counted as paid.
        paid += Score(fmt::format("step{}", ++ticket), "a", true).arenaEventPointsAwarded > 0 ? 1 : 0;
    }
    EXPECT_EQ(paid, 2);
}

TEST_F(OfflineEvents, LadderAttacksScoreAndCloseTheirBounty) {
    EXPECT_TRUE(game.backend->GetArenaChallengeCandidates().Result().entries.at(0)->arenaEventBountyAvailable);
    EXPECT_EQ(game.Attack(119, true).arenaEventPointsAwarded, 28);
    game.Restart();
    const WeeklyArenaEventStatus status = game.backend->GetWeeklyArenaEventStatus().Result();
    // Progress can be claimed after a single battle, but the rank reward not while the event runs.
    EXPECT_EQ(std::tuple(status.score, status.rank, status.completedBattles, status.canClaimProgress, status.canClaim),
              std::tuple(28, 1, 1, true, false));

    // This closes the bounty on ai_117 without moving anyone, so of the rows at 117 and 118 just
    // the second shows it as taken.
    Score("t", "ai_117", true);
    const LadderPage page = game.backend->GetLadderPage(117, 2).Result();
    EXPECT_TRUE(page.entries[0]->arenaEventBountyAvailable);
    EXPECT_FALSE(page.entries[1]->arenaEventBountyAvailable);
}

TEST_F(OfflineEvents, ClashMilestonesAndTheRankRewardArePaidOnce) {
    // Five wins over one target pay a single bounty, yet as battles they reach all three
    // milestones, which makes the mask 1 + 2 + 4 = 7.
    for (int battle = 0; battle < 5; ++battle) Score(fmt::format("t{}", battle), "a", true);
    const WeeklyArenaProgressClaimResult claim = game.backend->ClaimWeeklyArenaProgressRewards(kClash).Result();
    EXPECT_EQ(std::tuple(claim.claimed, claim.progressClaimedMask, claim.drops.size()), std::tuple(true, 7, 3u));
    game.Restart();
    EXPECT_TRUE(game.backend->ClaimWeeklyArenaProgressRewards(kClash).Result().alreadyProcessed);
    // These amounts are read after the second claim, so a double payment would show here.
    EXPECT_EQ(std::tuple(game.profile->energy, game.profile->gold, game.profile->GetItemCount("UpgradeIronOre")),
              std::tuple(40, 500, 8));

    const auto claimRank = [&](const std::string& id) {
        return game.backend->ClaimWeeklyArenaEventReward(id).Result();
    };
    // The rank reward opens once the event is over, two days later in this test.
    EXPECT_EQ(claimRank(kClash).errorMessage, "Event rewards are not ready yet");
    Clock::Advance(TimeSpan::FromDays(2));
    EXPECT_EQ(claimRank("").errorMessage, "Invalid event");
    EXPECT_TRUE(claimRank(kClash).claimed);
    game.Restart();
    EXPECT_EQ(claimRank(kClash).errorMessage, "Already claimed");
    EXPECT_EQ(game.profile->gems, 300);
}

TEST_F(OfflineEvents, BossAndRelicRewardsNeedAScoreAndArePaidOnce) {
    const WeeklyRelicEventStatus hunt = game.backend->GetWeeklyRelicEventStatus().Result();
    EXPECT_EQ(std::tuple(hunt.bossId, hunt.nextBossId, hunt.canClaim), std::tuple("RedDragon", "IceGolem", false));
    EXPECT_EQ(game.backend->ClaimWeeklyRelicEventReward(hunt.eventId).Result().errorMessage,
              "No ranked score for this event");

    // A score on the profile under this week's id is enough to be ranked, so no boss is fought
    // here.
    game.profile->weeklyBossEventId = "bossrush_20261221";
    game.profile->weeklyBossEventScore = 1;
    EXPECT_TRUE(game.backend->GetWeeklyBossEventStatus().Result().canClaim);
    EXPECT_EQ(game.backend->ClaimWeeklyBossEventReward("bossrush_20261221").Result().reward->tierLabel, "1st Place");
    // Neither an empty id nor a second claim pays, so the 300 gems come from the first claim
    // alone.
    EXPECT_FALSE(game.backend->ClaimWeeklyBossEventReward("").Result().claimed);
    EXPECT_FALSE(game.backend->ClaimWeeklyBossEventReward("bossrush_20261221").Result().claimed);
    EXPECT_EQ(game.profile->gems, 300);

    Clock::Advance(TimeSpan::FromDays(2));
    // The saved score belongs to an event that is over by now, so it no longer shows in the
    // status.
    EXPECT_EQ(game.backend->GetWeeklyBossEventStatus().Result().score, 0);
}

TEST_F(OfflineEvents, ALimitedClaimPaysOnceThroughFailedSavesAndReplays) {
    Limited::RecordExpedition(game.profile->playerId, "battle", 400);
    // A score of 400 earns the first two milestones but not the third, and a claim without a
    // request id is refused outright.
    EXPECT_EQ(ClaimExpedition(4, "unearned").errorCode, "reward_not_claimable");
    EXPECT_EQ(ClaimExpedition(3, "").errorCode, "reward_not_claimable");
    Prefs::SimulateFullDisk(true);
    // A claim that can't be saved has to leave its rewards unclaimed, because the same request is
    // sent again below and must pay exactly once.
    EXPECT_EQ(ClaimExpedition(3, "r").errorCode, "retryable");
    Prefs::SimulateFullDisk(false);
    const LimitedProgressEventClaimResult claim = ClaimExpedition(3, "r");
    EXPECT_EQ(std::tuple(claim.claimed, claim.alreadyProcessed, claim.claimedMask), std::tuple(true, false, 3));
    EXPECT_EQ(std::tuple(game.profile->gold, game.profile->gems), std::tuple(25000, 50));

    // With gold reset to 7, a repeat that paid again would be seen at once.
    game.profile->gold = 7;
    EXPECT_TRUE(ClaimExpedition(3, "r").alreadyProcessed);
    EXPECT_EQ(game.profile->gold, 7);
    // A request id is tied to its mask, and a new id does not reopen a milestone that was already
    // claimed.
    EXPECT_EQ(ClaimExpedition(1, "r").errorCode, "request_mismatch");
    EXPECT_EQ(ClaimExpedition(1, "new").errorCode, "reward_not_claimable");
}

TEST_F(OfflineEvents, LimitedEventsScoreWhileTheyRunAndStayClaimableForADay) {
    Limited::RecordCommittedEnergyPack(*game.profile, "com.quorvane.pack.energy.600");
    // The largest possible score is held at a cap instead of overflowing: the event ends with
    // 2800, alongside the paid capacity of 600 from the energy pack.
    Limited::RecordExpedition(game.profile->playerId, "battle", INT32_MAX);
    Limited::RecordAscensionUpgrade(*game.profile, "level_up", 500, 1);
    Clock::Advance(TimeSpan::FromHours(13));
    const LimitedProgressEventStatus ended = LimitedStatus();
    EXPECT_EQ(std::tuple(ended.eventId, ended.isClaimWindow, ended.score, ended.paidScoreCapacity),
              std::tuple(kExpedition, true, 2800, 600));
    // A day later the claim window has closed, and the status moves on to an event that hasn't
    // begun.
    Clock::Advance(TimeSpan::FromDays(1));
    EXPECT_TRUE(LimitedStatus().isUpcoming);

    Clock::Advance(TimeSpan::FromDays(1));
    Limited::RecordAscensionUpgrade(*game.profile, "skill_upgrade", 10000, 3);
    Limited::RecordAscensionUpgrade(*game.profile, "talent_upgrade", 999, 1);
    Limited::RecordAscensionUpgrade(*game.profile, "gear_upgrade", 999, 1);
    EXPECT_EQ(LimitedStatus().score, 160000);

    // The hero rules only report a talent bought; the device's event scores it.
    const HeroData elf = test::MakeHero("Elf", Rarity::Rare, Faction::WoodElf);
    // The hero has to be owned and the tokens in the bag before the talent can be bought.
    game.profile->ownedHeroes.push_back({.heroId = elf.name, .instanceId = "elf-owned"});
    game.profile->AddItem(HeroTalentSystem::ElvesTokenKey, 45);
    // An empty reason means that the talent was bought; this one purchase raises the score by
    // 75000.
    ASSERT_EQ(HeroTalentSystem::TrySpendLocal(*game.profile, elf, HeroTalentTree::Offense, 0).reason, "");
    EXPECT_EQ(LimitedStatus().score, 235000);
}

}  // namespace
}  // namespace qv
