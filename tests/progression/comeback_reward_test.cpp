/*
 * Plays the comeback supply drop against a mocked service and a game clock the tests step forward.
 * A drop is armed by the service's answer, shown as a toast while it is pending and as a popup and
 * a chip once it is ready, then claimed under a request id that survives a lost answer. The
 * manager and the banner keep their state outside the fixture, so the constructor resets both
 * before a test sets its service answer. A second fixture adds the experiment, consent and
 * progress that the return-gap telemetry depends on. The last tests call the drop arithmetic
 * directly, on plain profiles without a service or a scene.
 */
#include "analytics/analytics_consent.h"
#include "analytics/retention_experiment_registry.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "core/records/daily_reward_records.h"
#include "core/records/title_config.h"
#include "engine/scene/scenes.h"
#include "engine/ui/ui.h"
#include "events/legacy/weekly_boss_event_banner.h"
#include "platform/prefs.h"
#include "progression/comeback_reward_banner.h"
#include "progression/comeback_reward_manager.h"
#include "progression/rules/comeback_supply_drop.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv {
namespace {

class ComebackRewardTest : public test::SignedInGameTest {
protected:
    // The manager and the banner are reached without an instance, so a drop armed by one test
    // would still be armed in the next without these resets.
    ComebackRewardTest() {
        GoOnline();
        ComebackRewardManager::ResetForAccountChange();
        ComebackRewardBanner::ResetForAccountChange();
    }
    // The service's state answer: armed with so many seconds to go, echoing the request.
    void Armed(int remainingSeconds) {
        // The lambda copies the seconds because it answers requests long after Armed has returned.
        // It answers state requests and claims alike, so a test needs no second setup to collect
        // the drop.
        backend->On(&IBackendService::RequestComebackReward).AnswerWith([=](ComebackRewardRequest request) {
            ComebackRewardResult result{.success = true, .requestId = request.requestId};
            if (request.action == "claim") {
                result.claimed = true;
                result.drops = ComebackSupplyDrop::Drops();
                // The claim's answer carries balances as well as drops; the collecting test
                // expects the player's gold to equal this 1,500 afterwards.
                result.trustedProfile = std::make_shared<TrustedProfileSnapshot>();
                result.trustedProfile->success = true;
                result.trustedProfile->gold = 1'500;
                result.trustedProfile->gems = 30;
                return result;
            }
            result.armed = true;
            result.remainingSeconds = remainingSeconds;
            // Readiness follows from the time left: 3,000 gives a drop still on its way, while 0
            // or less gives one that can be collected.
            result.ready = remainingSeconds <= 0;
            return result;
        });
    }
    // The wait lets the state request be answered and the banner react, so callers can check the
    // result straight away.
    void OpenTheBanner() {
        Widget canvas = Widget::Overlay("Menu", 100);
        ComebackRewardBanner::Ensure(canvas);
        game.Wait(1.5);
    }
};

TEST_F(ComebackRewardTest, ADropOnItsWayIsPromisedOnceAndCountsDownOnTheRealTimeClock) {
    const test::TrackedEvents events;
    Armed(3'000);
    OpenTheBanner();
    EXPECT_TRUE(ComebackRewardManager::IsArmed());
    // An armed drop that is not ready is announced only by the toast; the chip stays hidden until
    // there is something to collect.
    EXPECT_FALSE(ComebackRewardBanner::IsBannerVisible());
    EXPECT_TRUE(Sees("Supply drop on the way - " + ComebackSupplyDrop::RemainingText(3'000)));
    EXPECT_EQ(events.Last("comeback_reward")["action"], "promise_shown");
    // Compared with the manager's present seconds and not with 3,000, because the clock has
    // already moved 1.5 seconds since the banner was opened.
    EXPECT_EQ(ComebackRewardManager::RemainingText(),
              ComebackSupplyDrop::RemainingText(ComebackRewardManager::RemainingSeconds()));
    game.Wait(10);
    // 1.5 seconds in OpenTheBanner and 10 here make 11.5, so at least 11 whole seconds must be
    // gone: 2,989 or less.
    EXPECT_LE(ComebackRewardManager::RemainingSeconds(), 3'000 - 11);
}

TEST_F(ComebackRewardTest, AReadyDropShowsTheChipOpensThePopupOnceAndIsCollectedOnce) {
    const test::TrackedEvents events;
    Armed(0);
    // The main menu places the chip.
    game.Load("MainMenu");
    game.Wait(1.5);
    EXPECT_TRUE(Sees("SUPPLY DROP READY!"));
    // The ready popup opens by itself and has to be dismissed first; the chip is what remains for
    // a player who chose to wait.
    game.Tap("LATER");
    game.Wait(1.5);
    ASSERT_TRUE(ComebackRewardBanner::IsBannerVisible());
    EXPECT_TRUE(Sees("SUPPLY DROP"));
    EXPECT_TRUE(Sees("COLLECT"));
    Shot("comeback_chip");
    game.Tap("@ComebackChip");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Supply drop: 1,500 Gold, 30 Gems, 10 Iron Ore"));
    // One tap on the chip both opens the way to the reward and claims it, so the claimed state and
    // the gold are checked together after half a second.
    EXPECT_TRUE(ComebackRewardManager::IsClaimed());
    EXPECT_EQ(profile->gold, 1'500);
    game.Wait(1.5);
    EXPECT_FALSE(ComebackRewardBanner::IsBannerVisible());
    EXPECT_EQ(events.Last("comeback_reward")["action"], "claimed");
    // Claimed, the drop asks the service nothing more.
    const int calls = backend->On(&IBackendService::RequestComebackReward).Calls();
    // EnsureArmed would normally ask the service for the state, so an unchanged call count shows
    // that the claimed flag stops it before any request is made.
    ComebackRewardManager::EnsureArmed();
    game.Wait(1);
    EXPECT_EQ(backend->On(&IBackendService::RequestComebackReward).Calls(), calls);
}

TEST_F(ComebackRewardTest, AClaimWhoseAnswerWasLostSettlesWhenTheResumedIdIsAlreadyClaimed) {
    const test::TrackedEvents events;
    Armed(0);
    game.Load("MainMenu");
    game.Wait(1.5);
    game.Tap("LATER");
    game.Wait(1.5);
    // The claim reaches the service, but its answer never comes back.
    auto& reward = backend->On(&IBackendService::RequestComebackReward);
    std::vector<ComebackRewardRequest> sent;
    // This replaces the answer set by Armed from here on. It captures the list by reference, so
    // the list must live as long as requests can arrive. The first request gets a timeout without
    // an id, and each later one is told that its own id was already claimed.
    reward.AnswerWith([&](ComebackRewardRequest request) {
        sent.push_back(request);
        if (sent.size() == 1) return ComebackRewardResult{.errorCode = "timeout"};
        return ComebackRewardResult{.requestId = request.requestId, .errorCode = "already_claimed"};
    });
    game.Tap("@ComebackChip");
    game.Wait(0.5);
    // A timeout leaves the outcome unknown, so the drop may not count as claimed yet, nor may the
    // claim be forgotten.
    EXPECT_FALSE(ComebackRewardManager::IsClaimed());
    // The reconnect's sync sends the same claim, which the service answers as collected before.
    ComebackRewardManager::RefreshAfterConnectivity();
    game.Wait(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].action, "claim");
    // The repeated id is what lets the service recognise the same claim. A new id here would turn
    // one collection into two separate claims.
    EXPECT_EQ(sent[1].requestId, sent[0].requestId);
    EXPECT_TRUE(ComebackRewardManager::IsClaimed());
    EXPECT_FALSE(ComebackRewardManager::IsArmed());
    // The event keeps the service's reason, which tells a claim settled by a repeat from one
    // answered the first time.
    EXPECT_EQ(events.Last("comeback_reward")["reason_code"], "already_claimed");
    // Settled, nothing is sent again.
    ComebackRewardManager::RefreshAfterConnectivity();
    // Ten more seconds leave room for a delayed retry, which would show up as a third request.
    game.Wait(10);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ComebackRewardTest, AServiceWithoutTheFunctionDisarmsTheDropAndIsNotAskedAgain) {
    Armed(600);
    OpenTheBanner();
    ASSERT_TRUE(ComebackRewardManager::IsArmed());
    auto& reward = backend->On(&IBackendService::RequestComebackReward);
    reward.Answer({.errorCode = " CloudScript-Not_Found\n"});  // read trimmed, in any case, without separators
    // Counted before the refresh, so the one extra call expected below is the refresh itself, and
    // the ten seconds after it must add none.
    const int calls = reward.Calls();
    ComebackRewardManager::RefreshAfterConnectivity();
    game.Wait(10);
    EXPECT_FALSE(ComebackRewardManager::IsArmed());
    EXPECT_FALSE(Sees("Supply drop on the way"));
    EXPECT_EQ(reward.Calls(), calls + 1);
}

// Checks the slot table by itself, then the chip in a real canvas while a weekly banner appears
// above it and goes again.
TEST_F(ComebackRewardTest, TheChipStepsDownASlotForEachBannerAboveItAndBackWhenItGoes) {
    using Chip = ComebackRewardBanner::Chip;
    EXPECT_EQ(Chip::SlotFor(0), Vec2(Chip::SlotX, Chip::SlotY[0]));
    EXPECT_EQ(Chip::SlotFor(1), Vec2(Chip::SlotX, Chip::SlotY[1]));
    EXPECT_EQ(Chip::SlotFor(2), Vec2(Chip::SlotX, Chip::SlotY[2]));
    // Counts past the last slot stay on it: three banners give the same place as two, so the table
    // is not read beyond its end.
    EXPECT_EQ(Chip::SlotFor(3), Chip::SlotFor(2));

    Armed(0);
    Clock::SetVirtual({2026, 12, 30, 12});  // Wednesday: the boss rush's week has ended and its reward waits
    auto& rush = backend->On(&IBackendService::GetWeeklyBossEventStatus);
    // A reward waiting to be claimed is what makes the boss rush card show and push the chip down.
    rush.Answer({.success = true, .canClaim = true, .rank = 3});
    backend->On(&IBackendService::GetWeeklyArenaEventStatus).Answer({{.success = true}});
    Widget canvas = Widget::Overlay("Menu", 100);
    ComebackRewardBanner::Ensure(canvas);
    game.Wait(1.5);
    game.Tap("LATER");
    game.Wait(1.5);
    ASSERT_TRUE(ComebackRewardBanner::IsBannerVisible());
    // The same widget is held to the end, so the checks below prove that this chip moves and is
    // not replaced by a new one.
    const Widget chip = canvas["ComebackRewardBanner/ComebackChip"];
    EXPECT_EQ(chip->Position(), Chip::SlotFor(0));

    // Added after the chip is already in slot 0, so the chip has to react to a banner that arrives
    // later.
    legacy::WeeklyBossEventBanner::Ensure(canvas);
    game.Wait(1.5);
    ASSERT_TRUE(legacy::WeeklyBossEventBanner::IsBannerVisible());
    EXPECT_EQ(Chip::BannersAbove(), 1);
    EXPECT_EQ(chip->Position(), Chip::SlotFor(1));
    Shot("comeback_chip_below_weekly_banner");

    // Claimed, the rush's card goes at its next load, and the chip moves back up.
    rush.Answer({.success = true});
    // The card notices the new answer only when it loads its status again, which these 31 seconds
    // cover.
    game.Wait(31);
    EXPECT_FALSE(legacy::WeeklyBossEventBanner::IsBannerVisible());
    EXPECT_EQ(chip->Position(), Chip::SlotFor(0));
}

// A player in the return-gap experiment, with consent, who has cleared the first chapter's third stage.
class ReturnGapTelemetryTest : public ComebackRewardTest {
protected:
    // The base constructor has already reset the manager, so the listener is installed on a clean
    // state. Profile and config are filled in before AdoptAccount hands them over together, so
    // that the account starts with the experiment assigned and switched on.
    ReturnGapTelemetryTest() {
        AnalyticsConsent::SetOptIn(true);
        ComebackRewardManager::InstallReturnGapListener();
        profile->clearedStages = {"1-1", "1-2", "1-3"};
        profile->retentionExperiments.push_back({RetentionExperimentRegistry::ReturnGapExperimentId, "return_gap_v1",
                                                 "treatment_v1", "assignment-0123456789", "2026-12-01T00:00:00.000Z"});
        auto config = std::make_shared<TitleConfig>();
        config->balanceValues["retention_return_gap_promise_v1"] = "on";
        GameServices::Instance()->AdoptAccount(backend, profile, config);
    }
    // The device keys of the telemetry end in this hash, which keeps the phases of two accounts on
    // one device apart.
    static std::string Owner() { return ComebackRewardManager::BoundOwnerHash(); }
};

TEST_F(ReturnGapTelemetryTest, AnArmedDropWithinTheMaturityWindowMakesTheAccountEligibleOnce) {
    const test::TrackedEvents events;
    Armed(7'200);
    ComebackRewardManager::EnsureArmed();
    game.Wait(0.5);
    ASSERT_EQ(events.Count("return_gap_promise"), 1);
    const Json eligible = events.Last("return_gap_promise");
    EXPECT_EQ(eligible["phase"], "armed_eligible");
    EXPECT_EQ(eligible["remaining_seconds"], 7'200);
    EXPECT_EQ(eligible["milestone_source"], "trusted_stage_1_3_clear");
    EXPECT_EQ(eligible["policy_version"], "return_gap_promise_v2");
    // Until the backend accepts it, the phase waits on the device.
    EXPECT_FALSE(Prefs::GetString("ret_gap_pending_v2_1_" + Owner(), "").empty());
    // 7,000 seconds is inside the window too, so only the phase already recorded for this account
    // can hold the second event back.
    ComebackRewardManager::TryTrackReturnGapEligibility(7'000);
    EXPECT_EQ(events.Count("return_gap_promise"), 1);

    // The promise shown on the menu is the next phase; an opt-out forgets them all.
    ComebackRewardManager::ReportReturnGapPromiseShown(7'000, "main_menu_toast");
    EXPECT_EQ(events.Last("return_gap_promise")["phase"], "promise_shown");
    EXPECT_EQ(events.Last("return_gap_promise")["surface"], "main_menu_toast");
    // Both the mask of phases and the index of owners must go, or the device would still hold a
    // trace of the account after the opt-out.
    ComebackRewardManager::ClearReturnGapTelemetryForPrivacyOptOut();
    EXPECT_EQ(Prefs::GetInt("ret_gap_occurred_mask_v2_" + Owner(), 0), 0);
    EXPECT_TRUE(Prefs::GetString("ret_gap_owner_index_v1", "").empty());
}

TEST_F(ReturnGapTelemetryTest, ADropOutsideTheWindowOrAVeteranIsNotEligible) {
    const test::TrackedEvents events;
    // 7,201 is one second more than the 7,200 accepted in the test above, and 2,699 falls short of
    // the window's lower end.
    ComebackRewardManager::TryTrackReturnGapEligibility(7'201);
    ComebackRewardManager::TryTrackReturnGapEligibility(2'699);
    // Adds 28 distinct stages, from "1-5" (4 / 10 + 1 and 4 % 10 + 1) to "4-2" for 31. With the
    // three already cleared the player has 31, and is refused at 7,200 seconds, a time that
    // otherwise qualifies.
    for (int stage = 4; stage <= 31; ++stage)
        profile->clearedStages.push_back(fmt::format("{}-{}", stage / 10 + 1, stage % 10 + 1));
    ComebackRewardManager::TryTrackReturnGapEligibility(7'200);
    EXPECT_EQ(events.Count("return_gap_promise"), 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The first flag marks gold and the second gems; an item such as ore has neither. The third stays
// false in these helpers, because a drop that sets it does not match even an identical one.
ServerLootDrop Gold(int amount) { return {"Gold", amount, true, false, false}; }
ServerLootDrop Gems(int amount) { return {"Gems", amount, false, true, false}; }
ServerLootDrop Ore(int amount) { return {"UpgradeIronOre", amount, false, false, false}; }

TEST(ComebackDropsTest, DropsMatchAsMultisetsOfDeterministicDrops) {
    using ComebackRewardManager::DropsExactlyMatch;
    EXPECT_TRUE(DropsExactlyMatch({Gold(100), Gems(30)}, {Gems(30), Gold(100)}));
    // Both lists have two drops of 100, so neither length nor sum tells them apart. Each drop may
    // be matched only once, and the second gold finds no partner.
    EXPECT_FALSE(DropsExactlyMatch({Gold(100), Gold(100)}, {Gold(100), Gems(100)}));
    EXPECT_FALSE(DropsExactlyMatch({Gold(100)}, {Gold(100), Gold(100)}));
    EXPECT_FALSE(DropsExactlyMatch({{"Gold", 5, false, false, true}}, {{"Gold", 5, false, false, true}}));
    // The list is compared with itself, so the refusal cannot come from a difference between the
    // two sides.
    const std::vector<ServerLootDrop> seventeen(17, Ore(1));
    EXPECT_FALSE(DropsExactlyMatch(seventeen, seventeen));
}

TEST(ComebackDropsTest, DropsAreAddedWholeOrNotAtAllAndTakenBackNoLowerThanNothing) {
    PlayerProfile profile;
    // Leaves room for five more, so adding ten ore would overflow. The gold stands first in the
    // list and must still be 0 afterwards, which shows that everything is checked before anything
    // is added.
    profile.SetItemCount("UpgradeIronOre", INT32_MAX - 5);
    EXPECT_FALSE(ComebackRewardManager::TryApplyDeterministicDrops(profile, {Gold(1'500), Ore(10)}, false));
    EXPECT_EQ(profile.gold, 0);
    profile.SetItemCount("UpgradeIronOre", 0);
    ASSERT_TRUE(ComebackRewardManager::TryApplyDeterministicDrops(profile, {Gold(1'500), Gems(30), Ore(10)}, false));
    EXPECT_EQ(profile.gold, 1'500);
    EXPECT_EQ(profile.GetItemCount("UpgradeIronOre"), 10);
    // Stands for a player who has spent 1,400 of the 1,500 gold. Taking back the full amount stops
    // at 0 and does not leave -1,400, and the call still succeeds.
    profile.gold = 100;
    ASSERT_TRUE(ComebackRewardManager::RollBackInstantProjection(profile, {Gold(1'500), Gems(30), Ore(10)}));
    EXPECT_EQ(profile.gold, 0);
    EXPECT_EQ(profile.gems, 0);
    EXPECT_EQ(profile.GetItemCount("UpgradeIronOre"), 0);
}

}  // namespace
}  // namespace qv
