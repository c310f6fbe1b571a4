/*
 * Checks how Energy comes back over time and is spent, and how XP turns into levels and rewards.
 * Both fixtures work on the signed-in profile: a test sets its fields, calls the static managers
 * and reads the same fields back, often with the number of saves. The Energy tests move the
 * regeneration stamp into the past instead of waiting. The level tests supply a small reward table
 * and collect the announced batches through a subscription made in the constructor.
 */
#include "base/clock.h"
#include "base/data_assets.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/battle_records.h"
#include "economy/energy_manager.h"
#include "economy/player_level_manager.h"
#include "support/signed_in_test.h"
#include "support/test_log.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class Energy : public test::SignedInTest {
protected:
    void Given(int energy, double secondsSinceStamp) {
        profile->energy = energy;
        profile->lastEnergyRegenUtc = Clock::UtcNow().AddSeconds(-secondsSinceStamp).ToIso();
    }

    // Dereferences the parsed stamp, so call it only while the stamp is readable.
    double StampAge() { return (Clock::UtcNow() - *DateTime::Parse(profile->lastEnergyRegenUtc)).TotalSeconds(); }
};

TEST_F(Energy, RegeneratesUpToTheCapAndCarriesTheRemainder) {
    // A point takes 360 seconds, so 1000 seconds give 2 points and leave 280 on the stamp. At or
    // above the cap of 30 the age drops to 0, so no time is banked. A stamp in the future stays as
    // it is.
    const struct {
        int energy;
        double age;
        int energyAfter;
        double ageAfter;
    } cases[] = {{10, 1000, 12, 280}, {28, 7200, 30, 0}, {40, 1000, 40, 0}, {10, 359, 10, 359}, {10, -5000, 10, -5000}};
    for (const auto& c : cases) {
        Given(c.energy, c.age);
        EnergyManager::TickRegen(*profile, true);
        EXPECT_EQ(profile->energy, c.energyAfter) << c.energy << " after " << c.age;
        EXPECT_EQ(StampAge(), c.ageAfter) << c.energy << " after " << c.age;
    }
    // Only the first two rows change the energy, and only they are saved.
    EXPECT_EQ(Saves(), 2);
}

TEST_F(Energy, AnUnreadableStampStartsAgainAndUnforcedTicksAreThrottled) {
    profile->energy = 3;
    profile->lastEnergyRegenUtc = "yesterday";
    EnergyManager::TickRegen();
    EXPECT_EQ(StampAge(), 0);
    Given(3, 1000);
    // 1000 seconds are worth 2 points, but this unforced tick follows the last one too closely and
    // does nothing.
    EnergyManager::TickRegen();
    EXPECT_EQ(profile->energy, 3);
}

TEST_F(Energy, OnlySpendingFromFullRestartsTheInterval) {
    Given(29, 100);
    EXPECT_FALSE(EnergyManager::TryConsume(30));
    EXPECT_TRUE(EnergyManager::TryConsume(2));
    // 27 of 30 leaves 3 points to gain: 3 * 360 - 100 = 980, so the 100 seconds already run still
    // count.
    EXPECT_EQ(EnergyManager::SecondsUntilFull(), 980);
    Given(30, 100);
    EXPECT_TRUE(EnergyManager::TryConsume(30));
    EXPECT_EQ(EnergyManager::SecondsToNextRegen(), 360);
    Given(0, 719.2);
    // 719.2 seconds are one whole interval and 359.2 of the next; the 0.8 left is rounded up.
    EXPECT_EQ(EnergyManager::SecondsToNextRegen(), 1);
}

TEST_F(Energy, AFailingListenerDoesNotStopTheOthers) {
    Lifetime listener;
    int heard = 0;
    EnergyManager::OnEnergyChanged().Subscribe(&listener, [] { throw std::runtime_error("broken"); });
    EnergyManager::OnEnergyChanged().Subscribe(&listener, [&] { ++heard; });
    EnergyManager::Refill();
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(test::WasLogged("[Energy] Listener failed (ignored): runtime_error"));
}

TEST(XpCurve, SteepensAfterLevelThirtyAndConvertsByShare) {
    const PlayerLevelData data;
    EXPECT_EQ(data.XpToNext(30), 24'000);
    // The second argument picks the curve. Curve 1 gives 31 * (500 + 10 * 31) = 25,110; the
    // default curve asks 12 % more at this level, 28,123.2 cut to a whole number.
    EXPECT_EQ(data.XpToNext(31, 1), 25'110);
    EXPECT_EQ(data.XpToNext(31), 28'123);
    EXPECT_EQ(data.XpToNext(120), PlayerLevelData::kNoNextLevel);
    // The share of the level is kept, not the amount: at level 40 curve 2 asks 2.2 times as much
    // as curve 1.
    EXPECT_EQ(data.ConvertXpPreservingProgress(40, 10'000, 1, 2), 22'000);
}

class PlayerLevel : public test::SignedInTest {
protected:
    PlayerLevel() {
        DataAssets::HideFiles();
        DataAssets::Provide(
            "PlayerLevel/Levels",
            PlayerLevelData{
                .maxLevel = 5,
                .rewards = {
                    {.level = 2, .gold = 100, .fullRefill = false, .itemKey = "OrrerySigil", .itemAmount = 1},
                    {.level = 3, .gold = 50, .fullRefill = false, .itemKey = "SkillTomeRare", .itemAmount = 3}}});
        PlayerLevelManager::OnLevelUpBatchCompleted().Subscribe(
            &listener, [this](const PlayerLevelUpSummary& batch) { batches.push_back(batch); });
    }

    Lifetime listener;
    std::vector<PlayerLevelUpSummary> batches;
    test::TrackedEvents events;
};

TEST_F(PlayerLevel, PaysEveryLevelOfABatchAndSumsThemUp) {
    profile->energy = 5;
    PlayerLevelManager::AddXp(2000);
    EXPECT_EQ(profile->playerLevel, 3);
    // Levels 1 and 2 cost 510 and 1,040 XP; 2000 - 1550 = 450 is carried into level 3.
    EXPECT_EQ(profile->experience, 450);
    EXPECT_EQ(std::pair(profile->energy, profile->maxEnergy), std::pair(9, 34));
    EXPECT_EQ(profile->GetItemCount("OrrerySigil"), 1);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].combinedReward->gold, 150);
    // The two levels give different items, whose amounts are not added up: 3 is the tome's own
    // amount, not 1 + 3.
    EXPECT_EQ(batches[0].combinedReward->itemAmount, 3);
    EXPECT_EQ(events.Count("player_level_up"), 2);

    PlayerLevelManager::ProcessPendingLevelUps();
    EXPECT_EQ(Saves(), 1);
}

TEST_F(PlayerLevel, ProjectedXpIsSilentAndStopsAtTheHighestLevel) {
    // 2 % of the 510 XP that level 1 asks is 10.2, rounded up.
    EXPECT_EQ(PlayerLevelManager::GetCurrentLevelXpFraction(0.02f), 11);
    PlayerLevelManager::AddProjectedXp(1'000'000, false);
    PlayerLevelManager::AddXp(10);
    EXPECT_EQ(profile->playerLevel, 5);
    EXPECT_EQ(profile->experience, 0);
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(events.Count("player_level_up") + Saves(), 0);
}

TEST_F(PlayerLevel, TheServersLevelIsAnnouncedOnceAndItsRewardNotPaidAgain) {
    GoOnline();
    TrustedProfileSnapshot snapshot;
    snapshot.success = true;
    snapshot.playerLevel = 4;
    snapshot.gold = 700;
    for (int time = 0; time < 2; ++time) {
        PlayerLevelManager::ApplyAuthoritativeSnapshot(
            snapshot, ServerLevelRewardSummary{.gold = 700, .itemKey = "Key", .itemAmount = 2});
    }
    // The snapshot's gold already contains the reward, so 700 is set rather than added, and the
    // summary only feeds the announcement. The second pass finds level 4 already reached and stays
    // silent.
    EXPECT_EQ(profile->gold, 700);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].LevelsGained(), 3);
    EXPECT_EQ(events.Last("player_level_up_batch")["reward_items"], "Key:2");
}

}  // namespace
}  // namespace qv
