// The server's spin answer applied on the device: its snapshot becomes the profile, its pulls become the result shown.
#include <functional>

#include "base/clock.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_progress.h"
#include "summon/rules/roulette_spin.h"
#include "support/signed_in_test.h"
#include "support/tracked_events.h"
#include "ui/common/hero_unlock_announcement.h"

namespace qv {
namespace {

using namespace RouletteManager;

// Applies a hand-built server answer to a signed-in profile and checks the result returned, the
// profile afterwards and the events sent. The constructor fixes the clock one day into the first
// rotation and fills in an answer that matches that week, with a snapshot holding 777 gems. Each
// test adds pulls or alters fields before calling Apply. Apply changes the profile, so a second
// call in the same test starts from what the first one left.
class ServerSpin : public test::SignedInTest {
protected:
    ServerSpin() {
        Clock::SetVirtual(RotationEpochUtc() + TimeSpan::FromDays(1));
        answer.success = true;
        answer.schemaVersion = ORRERY_SCHEMA_VERSION;
        answer.rotationCatalogVersion = 2;
        answer.rotationId = "orrery_rotation_01";
        answer.rotationWeekId = "2026-08-31";
        answer.stake = "X1";
        answer.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
        answer.trustedProfile->success = true;
        answer.trustedProfile->gems = 777;
    }
    static RoulettePullReward Pull(std::string heroId, int awarded, int segment = 0) {
        return {.heroId = std::move(heroId), .segmentIndex = segment, .shardsAwarded = awarded};
    }
    void SnapshotOwns(std::string_view heroName) {
        // The lookup takes a display name or an id, and the hero is stored under its definition's
        // name. The result is used without a null check, so the hero must exist in the database.
        OwnedHeroData hero = OwnedHeroData::CreateNew(HeroDatabase::GetByNameOrId(heroName)->name);
        answer.trustedProfile->ownedHeroes.push_back(hero);
    }
    std::optional<SpinResult> Apply() { return ApplyAuthoritativeResult(&answer, profile.get()); }

    RouletteSpinResult answer;
};

TEST_F(ServerSpin, TheSnapshotIsTheTruthAndThePullsAreShown) {
    // Both pulls carry the default segment 0, so the wedges 2 and 3 expected below can only come
    // from the heroes themselves.
    answer.rewards = {Pull("Garrik", 3), Pull("Aeryn", 2)};
    answer.gemsSpent = 50;
    answer.gemsBalance = 777;
    test::TrackedEvents events;
    const auto result = Apply();
    ASSERT_TRUE(result);
    EXPECT_EQ(profile->gems, 777);
    ASSERT_EQ(result->rewards.size(), 2u);
    EXPECT_EQ(result->pullCount, 2);
    EXPECT_EQ(result->hero->heroName, "Garrik");
    EXPECT_EQ(result->segmentIndex, 2);  // Garrik's wedge, whatever the answer said
    EXPECT_EQ(result->rewards[1].segmentIndex, 3);
    // Goals the answer left out take the game's own.
    EXPECT_EQ(result->focusProgressGoal, 20);
    EXPECT_EQ(result->orreryContractGoal, 60);
    EXPECT_EQ(result->orreryContractRewardShards, 90);
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{"roulette_pull", "roulette_pull", "gems_spent", "roulette_spin"}));
    // The balance before is worked back from the answer: 777 left + 50 spent = 827.
    EXPECT_EQ(events.Last("gems_spent")["balance_before"], 827);
    EXPECT_TRUE(events.Last("roulette_spin").Has("preexisting_excess_sweep_applied"));
}

TEST_F(ServerSpin, PullsComeFromWhicheverListTheServerFilled) {
    answer.pulls = {Pull("Garrik", 2), Pull("Aeryn", 2), Pull("Ruvo", 2)};
    EXPECT_EQ(Apply()->rewards.size(), 3u);

    // The list has to be emptied before the answer's own heroId and shardsAwarded are used as a
    // single pull.
    answer.pulls.clear();
    answer.heroId = "Aeryn";
    answer.shardsAwarded = 4;
    const auto single = Apply();
    ASSERT_EQ(single->rewards.size(), 1u);
    EXPECT_EQ(single->rewards[0].hero->heroName, "Aeryn");

    // An unknown hero stands for the one on its wedge.
    answer.heroId.clear();
    // The name resolves to no hero, so segment 4 decides who is shown.
    answer.rewards = {Pull("NoSuchHero", 2, 4)};
    EXPECT_EQ(Apply()->rewards[0].hero->name, "Archer_01");
}

TEST_F(ServerSpin, OlderSchemasCountShardsTheirWay) {
    // shardsAwarded is 0 and shardCount is 3, so the result tells which field was read: schema 4
    // takes the 3, while schema 5 takes the 0 as it stands.
    RoulettePullReward pull = Pull("Garrik", 0);
    pull.shardCount = 3;
    answer.rewards = {pull};
    answer.schemaVersion = 4;
    EXPECT_EQ(Apply()->rewards[0].shardsAwarded, 3);
    answer.schemaVersion = 5;
    EXPECT_EQ(Apply()->rewards[0].shardsAwarded, 0);
}

TEST_F(ServerSpin, AHeroIsCelebratedOnceAndOnlyWhenTheSnapshotAddsIt) {
    RoulettePullReward first = Pull("Garrik", 10), second = Pull("Garrik", 2), owned = Pull("Aeryn", 2);
    // The server marks all three pulls as new, so the flag alone cannot decide. Aeryn is in the
    // profile already, and Garrik is only in the snapshot.
    first.isNewUnlock = second.isNewUnlock = owned.isNewUnlock = true;
    answer.rewards = {first, second, owned};
    profile->ownedHeroes.push_back(OwnedHeroData::CreateNew("Aeryn"));
    SnapshotOwns("Aeryn");
    SnapshotOwns("Garrik");
    test::TrackedEvents events;
    const auto result = Apply();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->rewards[0].isNewUnlock);
    EXPECT_FALSE(result->rewards[2].isNewUnlock);
    // Garrik was pulled twice but is announced a single time.
    EXPECT_EQ(events.Count("hero_unlocked"), 1);
    EXPECT_TRUE(HeroUnlockAnnouncement::HasPending());

    // The same answer again finds nothing new.
    events.Clear();
    // The first call put Garrik in the profile, so he now counts as owned although the answer
    // still marks him as new.
    EXPECT_FALSE(Apply()->rewards[0].isNewUnlock);
    EXPECT_EQ(events.Count("hero_unlocked"), 0);
}

TEST_F(ServerSpin, FocusAndContractTakeTheLargerCounts) {
    answer.rewards = {Pull("Garrik", 2)};
    answer.focusRewards = {{.heroId = "Garrik", .claimCount = 1, .shardsAwarded = 5},
                           {.heroId = "Garrik", .claimCount = 2, .shardsAwarded = 10}};
    answer.orreryContractRewardsGranted = 3;
    answer.contractReward = RouletteContractReward{.heroId = "Ignaris", .shardsAwarded = 90};
    profile->orreryContractRewardsGranted = 4;
    answer.trustedProfile->orreryContractRewardsGranted = 4;
    const auto result = Apply();
    ASSERT_TRUE(result);
    // The two focus entries claim 1 + 2 = 3, while the reward shown is the first of them.
    EXPECT_EQ(result->focusClaimsGranted, 3);
    EXPECT_EQ(result->focusReward->claimCount, 1);
    // The answer says 3 but the profile and snapshot say 4, so the count does not go backwards.
    EXPECT_EQ(result->orreryContractRewardsGranted, 4);
    ASSERT_TRUE(result->contractReward);
    // The answer's contract reward named neither a contract nor a cycle, so both are filled in
    // while it is applied.
    EXPECT_EQ(result->contractReward->contractId, "orrery_ignaris_v1");
    EXPECT_EQ(result->contractReward->cycleNumber, 1);
}

TEST_F(ServerSpin, WhatCannotBeShownIsRefused) {
    answer.rewards = {Pull("Garrik", 2)};
    test::TrackedEvents events;
    answer.alreadyProcessed = true;
    EXPECT_TRUE(Apply());
    EXPECT_TRUE(events.Names().empty());  // a replay is shown, not reported

    struct Case {
        const char* what;
        std::function<void(RouletteSpinResult&)> spoil;
        // Whether the snapshot's gems reach the profile even though no result is returned.
        bool merged;
    };
    const std::vector<Case> cases{
        {"no success", [](RouletteSpinResult& a) { a.success = false; }, false},
        {"no snapshot", [](RouletteSpinResult& a) { a.trustedProfile.reset(); }, false},
        {"a week off the calendar", [](RouletteSpinResult& a) { a.rotationWeekId = "2026-09-01"; }, false},
        {"no pull that resolves", [](RouletteSpinResult& a) { a.rewards.clear(); }, true},
    };
    for (const Case& c : cases) {
        RouletteSpinResult spoilt = answer;
        // Copying the answer shares its snapshot pointer, so each case gets a snapshot of its own
        // and the 1,234 gems do not leak into the fixture's answer.
        spoilt.trustedProfile = std::make_shared<TrustedProfileSnapshot>(*answer.trustedProfile);
        spoilt.trustedProfile->gems = 1234;
        // Spoiling comes last because one case drops the snapshot, and setting its gems after that
        // would go through a null pointer.
        c.spoil(spoilt);
        // Reset for each case, so that gems merged by one cannot be mistaken for another's.
        profile->gems = 5;
        EXPECT_FALSE(ApplyAuthoritativeResult(&spoilt, profile.get())) << c.what;
        // The first three cases are refused before the profile is touched and leave 5. The one
        // without pulls is refused only after the merge, so a caller that gets no result may still
        // hold an updated profile.
        EXPECT_EQ(profile->gems, c.merged ? 1234 : 5) << c.what;
    }
}

}  // namespace
}  // namespace qv
