// The limited expedition on the service: battles' energy scores once per ticket while it runs, and a milestone's
// rewards are paid once, whatever is sent again.
#include "core/records/battle_records.h"
#include "core/records/limited_event_records.h"
#include "core/records/shop_records.h"
#include "core/records/upgrade_records.h"
#include "events/rules/limited_progress_event_progress.h"
#include "function_fixture.h"

namespace qv::test {
namespace {

const std::vector<std::string> kSquad{"Archer_01", "Warrior_01", "Support_01"};
const DateTime kFriday{2027, 1, 1, 12};  // the expedition of the week runs
const DateTime kSunday{2027, 1, 3, 12};  // it has ended; its claims stay open for a day after

class LimitedEventsTest : public FunctionTest {
protected:
    LimitedEventsTest() {
        now = kFriday;
        ChangeProfile([](PlayerProfile& profile) {
            profile.tutorialComplete = true;  // so that stage 1-1 costs its energy
            for (const std::string& id : kSquad) profile.ownedHeroes.push_back({.heroId = id, .instanceId = id + "-1"});
        });
    }
    LimitedProgressEventStatus Status() {
        return CallFor<LimitedProgressEventStatus>("GetLimitedProgressEventStatus", Json::Object());
    }
    BattleSubmission Fight(bool victory) {
        const Json approval =
            Call("BeginBattle", ToJson(BattleSubmission{.stageId = "1-1", .heroInstanceIds = kSquad}));
        const BattleSubmission claim{.stageId = "1-1",
                                     .heroInstanceIds = kSquad,
                                     .victory = victory,
                                     .turnsTaken = 1,
                                     .ticket = approval["ticket"].AsString()};
        return victory ? PlayedOnAuto(claim) : claim;
    }
    LimitedProgressEventClaimResult Claim(const std::string& eventId, int mask, const std::string& requestId) {
        return CallFor<LimitedProgressEventClaimResult>(
            "ClaimLimitedProgressEventRewards",
            Json::Object({{"schemaVersion", 1}, {"eventId", eventId}, {"targetMask", mask}, {"requestId", requestId}}));
    }
    void SetScore(const std::string& eventId, int score) {
        auto tx = store->BeginForPlayer(player);
        const std::string key = player + ":" + eventId;
        auto progress =
            FromJsonText<LimitedProgressEventRules::Progress>(tx->FindRow("limited_events", key).value_or(""))
                .value_or(LimitedProgressEventRules::Progress{.eventId = eventId});
        progress.score = score;
        tx->SaveRow("limited_events", {key, ToJsonText(progress)});
        tx->Commit();
    }
};

TEST_F(LimitedEventsTest, EachBattleTicketScoresItsEnergyOnceWhileTheExpeditionRuns) {
    const LimitedProgressEventStatus before = Status();
    ASSERT_TRUE(before.success);
    EXPECT_EQ(before.eventKind, "expedition");
    EXPECT_TRUE(before.isActive);
    EXPECT_EQ(before.score, 0);

    const BattleSubmission won = Fight(true);
    ASSERT_TRUE(CallFor<BattleResult>("SubmitBattleResult", won).success);
    EXPECT_TRUE(CallFor<BattleResult>("SubmitBattleResult", won).alreadyProcessed);
    ASSERT_TRUE(CallFor<BattleResult>("SubmitBattleResult", Fight(false)).success);
    // A lost battle spent its energy too: 4 a battle of the first stage.
    EXPECT_EQ(Status().score, 8);

    now = kSunday;
    const int after = Status().score;
    ASSERT_TRUE(CallFor<BattleResult>("SubmitBattleResult", Fight(true)).success);
    EXPECT_EQ(Status().score, after);
}

TEST_F(LimitedEventsTest, AMilestoneIsPaidOnceAndOnlyWhenEarned) {
    const std::string eventId = Status().eventId;
    EXPECT_EQ(Claim(eventId, 1, "limited_a").errorCode, "reward_not_claimable");
    SetScore(eventId, 420);
    const LimitedProgressEventStatus earned = Status();
    EXPECT_EQ(earned.claimableMask, 0b11);

    const int64_t gold = Profile().gold, gems = Profile().gems;
    const LimitedProgressEventClaimResult claim = Claim(eventId, 0b11, "limited_b");
    ASSERT_TRUE(claim.success && claim.claimed) << claim.errorCode;
    EXPECT_EQ(claim.claimedMask, 0b11);
    EXPECT_EQ(claim.rewards.size(), 2u);
    ASSERT_TRUE(claim.trustedProfile);
    EXPECT_EQ(Profile().gold, gold + 25000);
    EXPECT_EQ(Profile().gems, gems + 50);

    // The same request again is its stored answer; a new one for the same milestones is refused.
    EXPECT_TRUE(Claim(eventId, 0b11, "limited_b").claimed);
    EXPECT_EQ(Claim(eventId, 0b01, "limited_c").errorCode, "reward_not_claimable");
    EXPECT_EQ(Claim("astral_expedition_19990101", 0b100, "limited_d").errorCode, "reward_not_claimable");
    EXPECT_EQ(Profile().gold, gold + 25000);
    EXPECT_EQ(Profile().gems, gems + 50);

    // After the expedition its unclaimed milestones stay claimable for a day, then the next event is shown.
    SetScore(eventId, 900);
    now = kSunday;
    const LimitedProgressEventStatus ended = Status();
    EXPECT_EQ(ended.eventId, eventId);
    EXPECT_TRUE(ended.isClaimWindow);
    EXPECT_EQ(ended.claimableMask, 0b100);
    EXPECT_TRUE(Claim(eventId, 0b100, "limited_e").claimed);
    EXPECT_NE(Status().eventId, eventId);
}

TEST_F(LimitedEventsTest, TheAscensionCountsTheGoldOfLevelsBoughtWhileItRuns) {
    now = DateTime(2026, 12, 29, 12);  // the week's ascension runs from Tuesday
    ChangeProfile([](PlayerProfile& profile) {
        profile.playerLevel = 10;
        profile.gold = 1'000'000;
    });
    const auto levelUp = [&](const std::string& requestId, int target) {
        return CallFor<HeroProgressionResult>(
            "RequestHeroProgression",
            HeroProgressionRequest{
                .requestId = requestId, .action = "level_up", .heroId = "Archer_01", .targetLevel = target});
    };
    const HeroProgressionResult bought = levelUp("levels", 4);
    ASSERT_TRUE(bought.success) << bought.errorCode;
    const LimitedProgressEventStatus status = Status();
    EXPECT_EQ(status.eventKind, "ascension");
    EXPECT_EQ(status.score, bought.goldSpent);
    // The same request again is its stored answer and counts nothing more.
    EXPECT_TRUE(levelUp("levels", 4).success);
    EXPECT_EQ(Status().score, bought.goldSpent);
}

TEST_F(LimitedEventsTest, EnergyPacksBoughtWhileTheExpeditionRunsWidenItsAllowanceUpToItsLimit) {
    ChangeProfile([](PlayerProfile& profile) { profile.gems = 5'000; });
    const auto buy = [&](const std::string& requestId, const std::string& itemId) {
        return CallFor<ShopPurchaseResult>("PurchaseShopItem",
                                           ShopPurchaseRequest{.requestId = requestId, .itemId = itemId});
    };
    ASSERT_TRUE(buy("pack_a", "pack_energy_600").success);
    EXPECT_EQ(Status().paidScoreCapacity, 600);
    // Sent again, the purchase is its stored answer and widens nothing more.
    EXPECT_TRUE(buy("pack_a", "pack_energy_600").success);
    EXPECT_EQ(Status().paidScoreCapacity, 600);
    ASSERT_TRUE(buy("pack_b", "pack_energy_1200").success);
    EXPECT_EQ(Status().paidScoreCapacity, LimitedProgressEventRules::MaxPaidCapacity);

    now = DateTime(2026, 12, 29, 12);  // the ascension's week: a pack widens no allowance
    ASSERT_TRUE(buy("pack_c", "pack_energy_600").success);
    EXPECT_EQ(Status().paidScoreCapacity, 0);
}

}  // namespace
}  // namespace qv::test
