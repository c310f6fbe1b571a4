// The battle pass, the missions, the login tracks and the comeback drop as the service answers them.
#include "core/records/battle_pass_records.h"
#include "core/records/daily_reward_records.h"
#include "core/records/mission_records.h"
#include "function_fixture.h"
#include "progression/rules/battle_pass_rules.h"
#include "service/functions/battle_pass.h"
#include "service/functions/function.h"
#include "service/functions/mission_progress.h"

namespace qv::test {
namespace {

// Wins are credited through the service's own recorders, while claims and states go through whole
// requests. A test moves time by changing now, which both the wins and the calls use.
class ProgressionFunctionsTest : public FunctionTest {
protected:
    // As the function that settles a won stage does.
    void WinStages(int count, DateTime when) {
        // Each win is a change of its own, so the next one starts from the saved profile and the
        // daily cap is applied win by win, as it would be in play.
        for (int i = 0; i < count; ++i) {
            ChangeProfile([&](PlayerProfile& profile) {
                auto tx = store->BeginForPlayer(player);
                const Json nothing = Json::Object();
                service::FunctionCall call{player, profile, *tx, nothing, nothing, when};
                service::CreditBattlePassWin(call);
                service::RecordMissionProgress(call, MissionEvent::BattleWon, 1);
                service::RecordMissionProgress(call, MissionEvent::StageCleared, 1);
                // ChangeProfile looks after the profile alone; whatever the recorders write
                // through this transaction lasts only if it is committed.
                tx->Commit();
            });
        }
    }

    // Without an id, the request gets the one built from season, tier and track, so the same claim
    // made twice counts as one request sent again. Pass an id to make a separate request for the
    // same tier.
    BattlePassClaimResult ClaimTier(int tier, bool premium, std::string requestId = {}) {
        const BattlePassClaimRequest request{
            .requestId =
                requestId.empty() ? BattlePassRules::BuildBattlePassRequestId("season_1", tier, premium) : requestId,
            .seasonId = "season_1",
            .tierNumber = tier,
            .premium = premium};
        return CallFor<BattlePassClaimResult>("ClaimBattlePassReward", request);
    }

    // The action picks between asking for the state and claiming. Other words are refused as
    // invalid_request, as the last check of the comeback test shows.
    ComebackRewardResult Comeback(std::string action, std::string requestId) {
        return CallFor<ComebackRewardResult>(
            "ComebackReward", ComebackRewardRequest{.requestId = std::move(requestId), .action = action});
    }
};

TEST_F(ProgressionFunctionsTest, WonStagesEarnPassExperienceUpToTheDailyCap) {
    // At the 20 a win seen on the next day, 15 wins would be worth 300, which is enough to reach
    // the cap. The total and the day's use then stop at the same figure.
    WinStages(15, now);
    auto state = FromJson<BattlePassStateResult>(Call("GetBattlePassState")).value();
    ASSERT_TRUE(state.success);
    EXPECT_EQ(state.seasonId, "season_1");
    EXPECT_TRUE(state.active);
    EXPECT_EQ(state.xpMax, 3'000);
    EXPECT_EQ(state.dailyXpCap, BattlePassRules::kDailyXpCap);
    EXPECT_EQ(state.xp, BattlePassRules::kDailyXpCap);
    EXPECT_EQ(state.dailyXpUsed, BattlePassRules::kDailyXpCap);

    // A new day empties the daily allowance but not the total: one more win makes the day's use 20
    // and the total the cap plus 20.
    now = now + TimeSpan::FromDays(1);
    WinStages(1, now);
    state = FromJson<BattlePassStateResult>(Call("GetBattlePassState")).value();
    EXPECT_EQ(state.xp, BattlePassRules::kDailyXpCap + 20);
    EXPECT_EQ(state.dailyXpUsed, 20);
}

TEST_F(ProgressionFunctionsTest, ATierIsClaimedOncePerTrackAndEveryAnswerEchoesItsClaim) {
    // Ten wins reach tier 1 but not tier 2, which the tier_locked case below relies on.
    WinStages(10, now);
    const BattlePassClaimResult claimed = ClaimTier(1, false);
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_EQ(claimed.rewardType, "Gold");
    EXPECT_EQ(claimed.rewardAmount, 1'000);
    EXPECT_EQ(claimed.trustedProfile->gold, Profile().gold);
    EXPECT_EQ(claimed.claimedFreeTiers, std::vector<int>{1});

    struct Case {
        int tier;
        bool premium;
        std::string requestId;
        const char* code;
    };
    // The first case needs an id of its own: under the built one it would be the granted claim
    // sent again, and would not be refused. Tier 101 is turned down as a bad request, not as a
    // locked tier.
    for (const Case& refused :
         {Case{1, false, "battle_pass_again_for_tier_1", "already_claimed"}, Case{2, false, "", "tier_locked"},
          Case{1, true, "", "premium_required"}, Case{101, false, "", "invalid_request"}}) {
        const BattlePassClaimResult result = ClaimTier(refused.tier, refused.premium, refused.requestId);
        EXPECT_EQ(result.errorCode, refused.code) << refused.tier;
        // A refusal names its tier, track and season as a grant does, so the caller can match it
        // to the claim it sent.
        EXPECT_EQ(result.tierNumber, refused.tier);
        EXPECT_EQ(result.premium, refused.premium);
        EXPECT_EQ(result.seasonId, "season_1");
        EXPECT_FALSE(result.requestId.empty());
    }

    // A refusal is judged again once its cause is gone, under the same request id.
    ChangeProfile([](PlayerProfile& profile) { profile.battlePassPremium = true; });
    const BattlePassClaimResult premium = ClaimTier(1, true);
    ASSERT_TRUE(premium.success) << premium.errorCode;
    EXPECT_EQ(premium.rewardType, "Gem");
    // A granted claim sent again is answered again, and grants nothing more.
    const int64_t gems = Profile().gems;
    const BattlePassClaimResult again = ClaimTier(1, true);
    EXPECT_TRUE(again.success && again.alreadyProcessed);
    EXPECT_EQ(Profile().gems, gems);
}

TEST_F(ProgressionFunctionsTest, TheServiceCountsMissionsAndPaysEachClaimOnce) {
    // Each win also records a cleared stage, so both of those dailies move, while the gold mission
    // stays incomplete.
    WinStages(5, now);
    const auto state = FromJson<MissionStateResult>(Call("GetMissionState")).value();
    EXPECT_EQ(state.currentUtcDate, now.DayKey());
    ASSERT_TRUE(state.missions);
    const auto wins = std::ranges::find(*state.missions, "Mission_Daily_WinBattles", &MissionProgress::missionId);
    // This has to stop the test when the mission is missing, since the next line reads through the
    // iterator.
    ASSERT_NE(wins, state.missions->end());
    EXPECT_EQ(wins->progress, 5);

    const MissionClaimRequest request{.requestId = "mission_Mission_Daily_WinBattles_20261228",
                                      .missionId = "Mission_Daily_WinBattles",
                                      .claimDay = now.DayKey()};
    const MissionClaimResult claimed = CallFor<MissionClaimResult>("ClaimMissionReward", request);
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_EQ(claimed.missionId, "Mission_Daily_WinBattles");
    EXPECT_GT(claimed.claimXp, 0);
    EXPECT_EQ(claimed.trustedProfile->lastDailyResetUtc, now.DayKey());
    EXPECT_TRUE(Profile().IsMissionClaimed("Mission_Daily_WinBattles"));

    struct Case {
        MissionClaimRequest request;
        const char* code;
    };
    // Each case has a fresh request id, so it is judged by itself and not answered from the claim
    // paid above. The last one gives no claim day and is still refused only as incomplete: an
    // achievement is not bound to a day as the dailies are.
    for (const Case& refused :
         {Case{{.requestId = "mission_again_wins_0000",
                .missionId = "Mission_Daily_WinBattles",
                .claimDay = now.DayKey()},
               "already_claimed"},
          Case{{.requestId = "mission_gold_000000000", .missionId = "Mission_Daily_EarnGold", .claimDay = now.DayKey()},
               "mission_incomplete"},
          Case{{.requestId = "mission_old_day_000000",
                .missionId = "Mission_Daily_ClearStages",
                .claimDay = "2026-12-27"},
               "claim_day_expired"},
          Case{{.requestId = "mission_none_000000000", .missionId = "Nobody", .claimDay = now.DayKey()},
               "invalid_mission"},
          Case{{.requestId = "mission_tier_000000000", .missionId = "Achv_Wins_T2"}, "mission_incomplete"}}) {
        const MissionClaimResult result = CallFor<MissionClaimResult>("ClaimMissionReward", refused.request);
        EXPECT_EQ(result.errorCode, refused.code) << refused.request.missionId;
        EXPECT_EQ(result.requestId, refused.request.requestId);
        EXPECT_EQ(result.missionId, refused.request.missionId);
    }
    // One claimed daily does not complete the bundle.
    const MissionBundleClaimRequest bundle{.requestId = "mission_bundle_20261228", .claimDay = now.DayKey()};
    EXPECT_EQ(CallFor<MissionClaimResult>("ClaimDailyMissionBundle", bundle).errorCode, "bundle_incomplete");
}

TEST_F(ProgressionFunctionsTest, TheLoginTracksMoveOncePerDayAndADayIsPaidOnce) {
    auto state = FromJson<DailyRewardStateResult>(Call("GetDailyRewardState")).value();
    EXPECT_EQ(state.day7, 1);
    EXPECT_TRUE(state.canClaim7 && state.canClaim30);
    const DailyRewardClaimRequest request{
        .requestId = "daily_login_7_20261228_01", .track = "7", .claimDay = now.DayKey()};
    const DailyRewardClaimResult claimed = CallFor<DailyRewardClaimResult>("ClaimDailyReward", request);
    ASSERT_TRUE(claimed.success) << claimed.errorCode;
    EXPECT_EQ(claimed.claimedDay, 1);
    EXPECT_EQ(claimed.rewardType, "Gold");
    // The player starts with no gold, so the balance equals the reward. The same amount counts
    // towards the daily gold mission, so login rewards are earnings too.
    EXPECT_EQ(Profile().gold, claimed.rewardAmount);
    EXPECT_EQ(Profile().GetMissionProgress("Mission_Daily_EarnGold"), claimed.rewardAmount);

    // A new id does not open the day again: the track stays on day 1 and cannot be claimed until
    // the date changes.
    const DailyRewardClaimRequest again{.requestId = "daily_login_7_again_01", .track = "7", .claimDay = now.DayKey()};
    EXPECT_EQ(CallFor<DailyRewardClaimResult>("ClaimDailyReward", again).errorCode, "already_claimed");
    state = FromJson<DailyRewardStateResult>(Call("GetDailyRewardState")).value();
    EXPECT_EQ(state.day7, 1);
    EXPECT_FALSE(state.canClaim7);

    now = now + TimeSpan::FromDays(1);
    EXPECT_EQ(CallFor<DailyRewardClaimResult>("ClaimDailyReward", request).requestId, request.requestId);
    // The 30 track was left unclaimed yesterday, and that day cannot be claimed afterwards.
    const DailyRewardClaimRequest yesterday{
        .requestId = "daily_login_30_20261228_01", .track = "30", .claimDay = "2026-12-28"};
    EXPECT_EQ(CallFor<DailyRewardClaimResult>("ClaimDailyReward", yesterday).errorCode, "claim_day_expired");
    state = FromJson<DailyRewardStateResult>(Call("GetDailyRewardState")).value();
    // Both tracks have moved to day 2, claimed or not. Only the last claimed day tells them apart:
    // 1 on the 7 track, 0 on the 30 track.
    EXPECT_EQ(state.day7, 2);
    EXPECT_EQ(state.lastClaimed7, 1);
    EXPECT_EQ(state.day30, 2);
    EXPECT_EQ(state.lastClaimed30, 0);
}

TEST_F(ProgressionFunctionsTest, ANewAccountWaitsADayForItsFirstLoginReward) {
    {
        // The account is created at the current time, and the first day's wait is counted from
        // there.
        auto tx = store->Begin();
        tx->InsertAccount({"P2", "", now.UnixMilliseconds()});
        tx->Commit();
    }
    // Later calls are made for this player, because the fixture's helpers act for whoever player
    // names.
    player = "P2";
    auto state = FromJson<DailyRewardStateResult>(Call("GetDailyRewardState")).value();
    EXPECT_TRUE(state.firstDaySuppressed);
    EXPECT_EQ(state.firstDaySecondsRemaining, 24 * 3600);
    EXPECT_EQ(state.day7, 0);
    // The wait ends at exactly 24 hours, not a moment after, and the 7 track goes from day 0 to
    // day 1.
    now = now + TimeSpan::FromHours(24);
    state = FromJson<DailyRewardStateResult>(Call("GetDailyRewardState")).value();
    EXPECT_FALSE(state.firstDaySuppressed);
    EXPECT_EQ(state.day7, 1);
}

TEST_F(ProgressionFunctionsTest, AComebackIsArmedAfterALongAbsenceAndCollectedOnce) {
    EXPECT_FALSE(Comeback("state", "comeback_state_00000000001").armed);
    // Two days away is too short to arm the drop; it is armed when the player asks again four days
    // later.
    now = now + TimeSpan::FromDays(2);
    EXPECT_FALSE(Comeback("state", "comeback_state_00000000002").armed);
    now = now + TimeSpan::FromDays(4);
    const ComebackRewardResult armed = Comeback("state", "comeback_state_00000000003");
    EXPECT_TRUE(armed.armed);
    EXPECT_EQ(armed.remainingSeconds, 7'200);
    EXPECT_EQ(armed.rewardPreviewDrops.size(), 3u);
    // Arming only starts a wait of two hours, so a claim made now is refused.
    EXPECT_EQ(Comeback("claim", "comeback_claim_00000000002").errorCode, "not_ready");

    // The same claim, once the drop has arrived.
    now = now + TimeSpan::FromSeconds(7'200);
    EXPECT_TRUE(Comeback("state", "comeback_state_00000000004").ready);
    // This id was refused as not_ready above. It can be granted now because that refusal was not
    // kept as the request's final answer.
    const ComebackRewardResult claimed = Comeback("claim", "comeback_claim_00000000002");
    ASSERT_TRUE(claimed.success && claimed.claimed) << claimed.errorCode;
    EXPECT_EQ(Profile().gold, 1'500);
    EXPECT_EQ(Profile().gems, 30);
    EXPECT_EQ(Profile().GetItemCount("UpgradeIronOre"), 10);
    EXPECT_EQ(claimed.trustedProfile->gold, 1'500);
    // The id decides the answer: the granted one is reported as already processed, a new one as
    // already claimed, and neither adds to the 1,500 gold.
    EXPECT_TRUE(Comeback("claim", "comeback_claim_00000000002").alreadyProcessed);
    EXPECT_EQ(Comeback("claim", "comeback_claim_00000000003").errorCode, "already_claimed");
    EXPECT_EQ(Profile().gold, 1'500);
    EXPECT_EQ(Comeback("peek", "comeback_claim_00000000004").errorCode, "invalid_request");
}

}  // namespace
}  // namespace qv::test
