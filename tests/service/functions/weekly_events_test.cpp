/*
 * Checks that boss battles score for the weekly boss event and the relic hunt, whether swept or
 * fought, and that an ended boss event pays its reward once. The fixture prepares whichever player
 * is current, and the tests steer the service through two shared values, the clock and the current
 * player. Both must be set before a call, since they decide which event is running and whose score
 * is read. Scores come from what the service ran, not from a number the device sends.
 */
#include "core/records/arena_records.h"
#include "core/records/battle_records.h"
#include "core/records/weekly_event_records.h"
#include "economy/rules/player_level_data.h"
#include "events/weekly_event_reward_tiers.h"
#include "events/weekly_relic_event_schedule.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

// Two days of the same week: on Monday the boss event is active and scoring, and by Wednesday it
// has ended and its rewards can be claimed. The relic hunt is tested on the Wednesday.
const DateTime kMonday{2026, 12, 28, 12};
const DateTime kWednesday{2026, 12, 30, 12};

class WeeklyEventsTest : public FunctionTest {
protected:
    WeeklyEventsTest() { Prepare(); }

    // Acts on the current player only, so a test that switches to a new player has to call it
    // again before sweeping.
    void Prepare() {
        ChangeProfile([&](PlayerProfile& profile) {
            profile.energy = 200;
            profile.lastEnergyRegenUtc = now.ToIso();
            profile.playerLevel = PlayerLevelDatabase::GetActive()->maxLevel;
            for (const char* boss : {"IceGolem", "Demon02"}) {
                // Stages 1 to 3 of both bosses can be swept at once. Stage 4 is the first left
                // uncleared, and the battle test fights that one.
                for (int stage = 1; stage <= 3; ++stage) {
                    const std::string id = fmt::format("Boss_{}_{}", boss, stage);
                    profile.clearedStages.push_back(id);
                    profile.SetStarsForStage(id, 3);
                }
            }
        });
    }
    ServerSweepResult Sweep(const std::string& stageId, int count, const std::string& requestId) {
        return CallFor<ServerSweepResult>("RequestSweep",
                                          SweepRequest{.requestId = requestId, .stageId = stageId, .count = count});
    }
    WeeklyBossEventStatus BossStatus() {
        return CallFor<WeeklyBossEventStatus>("GetWeeklyBossEventStatus", Json::Object());
    }
};

TEST_F(WeeklyEventsTest, BossPointsRankPlayersAndTheEndedWeekPaysItsRankOnce) {
    now = kMonday;
    // Kept because the current player is switched below and has to be switched back for the claim.
    const std::string first = player;
    ASSERT_TRUE(Sweep("Boss_IceGolem_2", 3, "a").success);
    // An uncommon boss weighs 2: 2 x stage 2 x 100 a battle.
    EXPECT_EQ(BossStatus().score, 1200);
    EXPECT_EQ(Profile().weeklyBossEventScore, 1200);

    player = AddPlayer("P2");
    Prepare();
    ASSERT_TRUE(Sweep("Boss_Demon02_1", 1, "b").success);  // epic: 5 x 1 x 100
    WeeklyBossEventStatus second = BossStatus();
    // 500 points stand behind the first player's 1200, hence rank 2, and nothing can be claimed
    // while the event is active.
    EXPECT_EQ(std::tuple(second.score, second.rank, second.isActive, second.canClaim), std::tuple(500, 2, true, false));

    // The device's own count changes nothing here.
    const Json submitted =
        Call("SubmitWeeklyBossEventScore", Json::Object({{"eventId", second.eventId}, {"score", 99999}}));
    EXPECT_EQ(submitted["score"].AsInt(), 500);
    // An answer that cannot be read becomes an empty page, which then fails the size check instead
    // of dereferencing an empty optional.
    const LadderPage page =
        FromJson<LadderPage>(Call("GetWeeklyBossEventLeaderboard",
                                  Json::Object({{"eventId", second.eventId}, {"startRank", 1}, {"count", 10}})))
            .value_or(LadderPage{});
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0]->playerId, first);
    EXPECT_EQ(page.entries[0]->rating, 1200);
    // The caller's own entry comes beside the ranked list, and the current player is still the
    // second one.
    ASSERT_TRUE(page.youEntry);
    EXPECT_EQ(page.youEntry->rank, 2);

    // An early claim is not an error of the call: it answers with claimed false and a message for
    // the player.
    const Json early = Call("ClaimWeeklyBossEventReward", Json::Object({{"eventId", second.eventId}}));
    EXPECT_FALSE(early["claimed"].AsBool());
    EXPECT_EQ(early["errorMessage"].AsString(), "Event rewards are not ready yet");

    now = kWednesday;
    player = first;
    // Read before the claim, as the base for both the payment and the check that a second claim
    // adds nothing.
    const int gems = Profile().gems;
    const WeeklyBossEventStatus ended = BossStatus();
    EXPECT_TRUE(ended.isClaimWindow && ended.canClaim);
    const auto claim =
        CallFor<WeeklyBossEventClaimResult>("ClaimWeeklyBossEventReward", Json::Object({{"eventId", ended.eventId}}));
    ASSERT_TRUE(claim.claimed) << claim.errorMessage;
    ASSERT_TRUE(claim.reward);
    EXPECT_EQ(claim.reward->rank, 1);
    EXPECT_EQ(Profile().gems, gems + WeeklyBossEventRewardTiers::ForRank(1, ended.eventId)->gems);
    ASSERT_TRUE(claim.trustedProfile);
    EXPECT_EQ(claim.trustedProfile->gems, Profile().gems);

    // A claim carries only the event id and no request id, so the repeat gets a refusal and not
    // the first answer again.
    const Json again = Call("ClaimWeeklyBossEventReward", Json::Object({{"eventId", ended.eventId}}));
    EXPECT_FALSE(again["claimed"].AsBool());
    EXPECT_EQ(again["errorMessage"].AsString(), "Already claimed");
    EXPECT_EQ(Profile().gems, gems + claim.reward->gems);
    EXPECT_TRUE(BossStatus().alreadyClaimed);
}

TEST_F(WeeklyEventsTest, AWonBossBattleCountsForTheRushOnceWhateverIsSentAgain) {
    now = kMonday;
    const std::vector<std::string> squad{"Archer_01", "Warrior_01", "Support_01"};
    // Levels and stars are set high so that automatic play wins stage 4, which the test requires
    // further down.
    ChangeProfile([&](PlayerProfile& profile) {
        for (const char* id : {"Archer_01", "Warrior_01", "Support_01"})
            profile.ownedHeroes.push_back(
                {.heroId = id, .level = 60, .stars = 5, .instanceId = std::string(id) + "-1"});
    });
    // The battle has to be approved first: its answer supplies the stage id and the ticket that
    // the result is submitted with.
    const Json approval =
        Call("BeginBattle", ToJson(BattleSubmission{.stageId = "Boss_IceGolem_4", .heroInstanceIds = squad}));
    ASSERT_FALSE(approval["ticket"].AsString().empty()) << approval.Dump();
    // The score is the service's run of the fight: a boss's that the squad fells on automatic play.
    const BattleSubmission won = PlayedOnAuto(
        {.stageId = approval["stageId"].AsString(), .heroInstanceIds = squad, .ticket = approval["ticket"].AsString()});
    ASSERT_TRUE(won.victory);
    const BattleResult result = CallFor<BattleResult>("SubmitBattleResult", won);
    ASSERT_TRUE(result.success) << result.errorCode;
    // 2 x stage 4 x 100.
    EXPECT_EQ(BossStatus().score, 800);
    // Sending the same result again is recognised as processed, so the score stays at 800 and does
    // not become 1600.
    EXPECT_TRUE(CallFor<BattleResult>("SubmitBattleResult", won).alreadyProcessed);
    EXPECT_EQ(BossStatus().score, 800);
}

TEST_F(WeeklyEventsTest, OnlyTheHuntsBossScoresForTheRelicHunt) {
    now = kWednesday;
    // The hunted boss depends on the window, so the test asks the schedule instead of naming one.
    const std::string bossId = WeeklyRelicEventSchedule::BossIdForWindow(WeeklyRelicEventSchedule::Current(now));
    // Picks one of the two bosses the fixture prepared, so that its sweep succeeds and differs
    // only in not being hunted.
    const std::string other = bossId == "IceGolem" ? "Demon02" : "IceGolem";
    // The hunted boss may be neither of the fixture's two, so its stages are cleared here as well.
    ChangeProfile([&](PlayerProfile& profile) {
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string id = fmt::format("Boss_{}_{}", bossId, stage);
            profile.clearedStages.push_back(id);
            profile.SetStarsForStage(id, 3);
        }
    });
    ASSERT_TRUE(Sweep(fmt::format("Boss_{}_3", bossId), 2, "hunt").success);
    ASSERT_TRUE(Sweep(fmt::format("Boss_{}_3", other), 2, "other").success);
    const auto status = CallFor<WeeklyRelicEventStatus>("GetWeeklyRelicEventStatus", Json::Object());
    EXPECT_EQ(status.bossId, bossId);
    // Two battles at stage 3 give 30 points each; the other boss's two battles add nothing.
    EXPECT_EQ(status.score, 2 * 30);
    EXPECT_EQ(status.rank, 1);
    EXPECT_EQ(Profile().weeklyRelicEventScore, 60);

    const Json unknown = Call("GetWeeklyRelicEventLeaderboard", Json::Object({{"eventId", "nothing"}}));
    EXPECT_EQ(unknown["errorCode"].AsString(), "invalid_event");
}

}  // namespace
}  // namespace qv::test
