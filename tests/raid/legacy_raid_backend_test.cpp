// The first raid client, which no route installs: what it sends and what it makes of the answers.
#include <gtest/gtest.h>

#include "backend/server/requests_fixture.h"
#include "raid/legacy/play_fab_raid_backend.h"
#include "raid/raid_boss_database.h"
#include "raid/raid_boss_definition.h"

namespace qv {
namespace {

using test::Await;

// Puts the player in guild G1 for each test, because the backend takes the guild it sends from the
// profile and not from its caller. The base class is built first, so the profile already exists
// when the constructor's body runs.
class LegacyRaidBackendTest : public test::RequestsTest {
protected:
    LegacyRaidBackendTest() { profile->playerGuildId = "G1"; }
    std::shared_ptr<legacy::PlayFabRaidBackend> raid = std::make_shared<legacy::PlayFabRaidBackend>();
};

TEST_F(LegacyRaidBackendTest, AStartCarriesTheWholeRaidAsTheDeviceHasIt) {
    const RaidBossDefinition& boss = *RaidBossDatabase::Default();
    // The request is built by a static function from the boss definition, so its contents can be
    // checked without sending anything.
    const Json start = legacy::PlayFabRaidBackend::StartRequest("G1", "Ann", boss, RaidDifficulty::Normal);
    EXPECT_EQ(start["guildId"].AsString(), "G1");
    EXPECT_TRUE(start["isLeader"].AsBool());
    EXPECT_EQ(start["maxPoolHP"].AsInt64(), boss.MaxPoolHPFor(RaidDifficulty::Normal));
    EXPECT_EQ(start["thresholds"].Size(), boss.RewardTiersFor(RaidDifficulty::Normal).size());
    // Thresholds and rewards travel as two lists of equal length, so they can be matched by
    // position. Changing one without the other would break that.
    EXPECT_EQ(start["rewards"].Size(), start["thresholds"].Size());
    EXPECT_EQ(start["killReward"]["duzoror"].AsInt(), boss.KillBonusDuzororShardsFor(RaidDifficulty::Normal));
    // The same boss on Hard sends 0 of these shards for the kill, so the amount depends on the
    // difficulty.
    EXPECT_EQ(legacy::PlayFabRaidBackend::StartRequest("G1", "Ann", boss, RaidDifficulty::Hard)["killReward"]["duzoror"]
                  .AsInt(),
              0);
    // Leadership is the roster's, and a player with no guild on record leads nothing.
    EXPECT_EQ(Await(raid->StartRaidAsync("", RaidDifficulty::Normal)).error, RaidErrorCode::NotAuthorized);
    // The refusal is decided on the device. No request may be left waiting for an answer.
    EXPECT_EQ(Pending(), 0u);
}

TEST_F(LegacyRaidBackendTest, ASubmissionCountsTheTiersItsDamageCrossed) {
    const RaidBossDefinition& boss = *RaidBossDatabase::Default();
    // Damage exactly equal to the first threshold is the smallest that earns the tier, so this
    // also checks that reaching it is enough.
    const int64_t first = boss.RewardTiersFor(RaidDifficulty::Normal).front().damageThreshold;
    const auto submit = raid->SubmitAttemptAsync(first, {"Ada"});
    // A submission takes two requests in turn. The first asks for the raid's state and learns the
    // player's total so far, and only after its answer does RaidSubmitAttempt go out.
    ASSERT_TRUE(StepUntilSentOrDone(submit));
    EXPECT_EQ(Parameter()["guildId"].AsString(), "G1");
    Answer(Json::Object({{"ok", true}, {"state", 2}, {"raidBossId", boss.raidId}, {"myTotalDamage", 0}}));
    ASSERT_TRUE(StepUntilSentOrDone(submit));
    EXPECT_EQ(FunctionName(), "RaidSubmitAttempt");
    EXPECT_EQ(Parameter()["damageDealt"].AsInt64(), first);
    Answer(Json::Object({{"ok", true}, {"acceptedDamage", first}, {"newPersonalTotal", first}, {"remainingHP", 9}}));
    const RaidAttemptOutcome outcome = Await(submit);
    EXPECT_TRUE(outcome.success);
    // Tiers are counted between the old total and the new one. The total went from 0 to the first
    // threshold, which crosses one tier. The remaining health is taken from the answer as it
    // stands.
    EXPECT_EQ(outcome.newTiersUnlocked, 1);
    EXPECT_EQ(outcome.newRemainingHP, 9);
}

TEST_F(LegacyRaidBackendTest, AClaimIsPaidOnTheDevice) {
    profile->gold = 100;
    const auto nothing = raid->ClaimRewardsAsync(nullptr);
    ASSERT_TRUE(StepUntilSentOrDone(nothing));
    // An answer that is not ok pays nothing and is reported as an empty claim, so the 100 gold
    // must be untouched.
    Answer(Json::Object({{"ok", false}}));
    EXPECT_EQ(Await(nothing).summary, "Nothing to claim");
    EXPECT_EQ(profile->gold, 100);

    const auto claim = raid->ClaimRewardsAsync(nullptr);
    ASSERT_TRUE(StepUntilSentOrDone(claim));
    EXPECT_EQ(Parameter()["guildId"].AsString(), "G1");
    // The answer only names amounts. The client adds them to the profile itself: 100 + 1,000 gives
    // 1,100 gold, and the 2 under "epic" become RelicShardEpic items.
    Answer(Json::Object({{"ok", true}, {"gold", 1'000}, {"epic", 2}, {"duzoror", 1}, {"tiersClaimed", 1}}));
    const RaidClaimResult result = Await(claim);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(profile->gold, 1'100);
    EXPECT_EQ(profile->GetItemCount("RelicShardEpic"), 2);
    EXPECT_EQ(result.summary, "Claimed: 1,000 gold, 2× RelicShardEpic, 1× Duzoror shards");
}

}  // namespace
}  // namespace qv
