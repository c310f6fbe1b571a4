/*
 * Plays through buying Energy with gems and through the dialog shown when Energy runs short. The
 * tests drive the real screens by tapping and waiting, then compare the profile, the tracked
 * events and the notices. Online tests script the server's answer: a hanging call keeps a request
 * in flight until it is released. The paid question appears only after the free first refill has
 * been marked as used, which is why the helpers do that before each request.
 */
#include "base/clock.h"
#include "campaign/campaign_context.h"
#include "core/records/upgrade_records.h"
#include "economy/durable_pending_economy.h"
#include "economy/energy_redirect_dialog.h"
#include "economy/energy_refill_claim_service.h"
#include "engine/scene/scenes.h"
#include "support/screen_faults.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"
#include "tutorial/energy_onboarding.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

using namespace EnergyRefillClaimService;

class EnergyRefillTest : public test::SignedInGameTest {
protected:
    EnergyRefillTest() {
        profile->gems = 1000;
        profile->energy = 2;
        profile->maxEnergy = 30;
        // 52.5 seconds into a 360 second interval leave 307.5, so the dialog's countdown starts
        // with 5:0 and still does after a few seconds of play.
        profile->lastEnergyRegenUtc = Clock::UtcNow().AddSeconds(-52.5).ToIso();
    }

    // A failed ASSERT leaves only this helper; the test that called it runs on.
    void Buy() {
        EnergyOnboarding::MarkFirstRefillUsed();
        ASSERT_TRUE(TryRequestRefill());
        game.Tap("BUY");
        game.Wait(0.3);
    }

    test::ScriptedOperation<EnergyRefillResult, EnergyRefillRequest>& server =
        backend->On(&IBackendService::RequestEnergyRefill);
    test::TrackedEvents events;
};

TEST_F(EnergyRefillTest, PricesRiseToTheDailyLimitAndFallAtMidnight) {
    // The prices are 50, 100, 200, 200 and 200 gems.
    for (const int gemsLeft : {950, 850, 650, 450, 250}) {
        Buy();
        EXPECT_EQ(profile->gems, gemsLeft);
    }
    // 2 + 5 * 30: bought Energy goes past the maximum of 30.
    EXPECT_EQ(profile->energy, 152);
    EXPECT_EQ(events.Last("energy_refill_purchased")["refill_number_today"], 5);
    EXPECT_FALSE(TryRequestRefill());
    game.UntilText("Daily refill limit reached (5/day)", 1);

    Clock::Advance(TimeSpan::FromHours(12));
    // One gem short of the first price, which applies again on the new day.
    profile->gems = 49;
    EXPECT_FALSE(TryRequestRefill());
    game.UntilText("Not enough gems (49 / 50)", 1);
}

TEST_F(EnergyRefillTest, TheTopBarsPlusBuysOnceAndNeverAboveTheShownPrice) {
    EnergyOnboarding::MarkFirstRefillUsed();
    TopBar::Add(Widget::Overlay("Canvas", 0), "Campaign", kForever, [] {});
    game.Wait(0.1);
    game.Tap("@Energy/Button_Add");
    EXPECT_TRUE(Sees("Buy +30 Energy for 50 Gems?"));
    EXPECT_FALSE(TryRequestRefill());
    Shot("energy_refill");
    // With the question still open, a refill counted for today raises the price from 50 to 100.
    // The purchase must stop there instead of charging more than the player was shown.
    profile->energyRefillsToday = 1;
    profile->lastEnergyRefillUtc = Clock::UtcNow().ToIso();
    game.Tap("BUY");
    game.UntilText("price changed", 1);
    EXPECT_EQ(profile->gems, 1000);
}

TEST_F(EnergyRefillTest, TheServersAnswerDecidesTheWallet) {
    GoOnline();
    server.Hang();
    Buy();
    EXPECT_EQ(server.LastRequest().maxGemCost, 50);
    EXPECT_FALSE(CanRequestRefill());
    server.Release({.success = true, .gemsSpent = 50, .gemsBalance = 700, .energyAfter = 40, .refillAmount = 38});
    game.UntilText("+38 Energy (40/30)", 1);
    // The server's balance wins over the local sum, 1000 - 50 = 950.
    EXPECT_EQ(profile->gems, 700);
    EXPECT_EQ(events.Last("economy_balance_readback")["balances_match"], true);
    EXPECT_TRUE(CanRequestRefill());
}

TEST_F(EnergyRefillTest, AnUnconfirmedRefillChangesNothing) {
    GoOnline();
    // The last answer reports success but carries another request's id, so its 99 Energy must not
    // be taken over.
    const std::pair<EnergyRefillResult, const char*> cases[] = {
        {{.errorCode = "refill_price_changed"}, "price changed"},
        {{.errorCode = "schema_mismatch"}, "No Gems were spent."},
        {{.errorCode = "empty_response", .errorMessage = "Empty server response"}, "could not be verified"},
        {{.success = true, .requestId = "another", .energyAfter = 99}, "being reconciled"},
    };
    // A request that the journal kept is sent again without a question.
    const auto tryAgain = [this] {
        EnergyOnboarding::MarkFirstRefillUsed();
        ASSERT_TRUE(TryRequestRefill());
        if (game.Sees("Daily refill:")) game.Tap("BUY");
    };
    for (const auto& [answer, notice] : cases) {
        server.Answer(answer);
        tryAgain();
        game.UntilText(notice, 1);
    }
    server.Throw();
    tryAgain();
    game.UntilText("Connection interrupted.", 1);
    EXPECT_EQ(profile->energy, 2);
    EXPECT_EQ(profile->gems, 1000);
    EXPECT_FALSE(IsRequestInFlight());
}

TEST_F(EnergyRefillTest, ALateAnswerNeverReachesTheNextAccount) {
    GoOnline();
    server.Hang();
    Buy();
    SwitchAccount("player-2");
    ResetForAccountChange();
    DurablePendingEconomy::ResetForAccountChange();
    profile->gems = 500;
    Buy();
    // This answers the first account's request. The second one is still waiting, so it stays in
    // flight, and the 500 gems do not become 950.
    server.Release({.success = true, .gemsBalance = 950, .energyAfter = 32});
    game.Wait(0.1);
    EXPECT_EQ(profile->gems, 500);
    EXPECT_TRUE(IsRequestInFlight());
}

TEST_F(EnergyRefillTest, TheDialogCountsDownAndHandsOutTheFreeRefillOnce) {
    ASSERT_TRUE(EnergyRedirectDialog::TryShowForStageSelect(6));
    // This call also returns true for the dialog that is already open, but the event is tracked
    // once.
    ASSERT_TRUE(EnergyRedirectDialog::TryShowForBlockedBattle(6));
    EXPECT_EQ(events.Count("energy_redirect"), 1);
    EXPECT_TRUE(Sees("Next Energy in 5:0"));
    game.Tap("FREE ENERGY REFILL");
    game.Tap("CLAIM");
    EXPECT_EQ(profile->energy, 32);
    EXPECT_EQ(profile->gems, 1000);
    // The free refill does not count towards the day, so the next one still has the first price.
    EXPECT_EQ(profile->energyRefillsToday, 0);
    EXPECT_FALSE(EnergyRedirectDialog::TryShowForStageSelect(60));
}

TEST_F(EnergyRefillTest, TheDialogWearsTheFrameAndItsRoundCloseSaysNotNow) {
    ASSERT_TRUE(EnergyRedirectDialog::TryShowForBlockedBattle(6));
    // Only a missing frame fails this test; other kinds of fault on the screen are passed over.
    for (const test::ScreenFault& fault : test::FindScreenFaults(11)) {
        EXPECT_NE(fault.kind, test::ScreenFault::Kind::Unframed) << fault.line;
    }
    game.Tap("@Panel/Close");
    EXPECT_EQ(events.Last("energy_redirect")["action"], "dismissed_button");
    EXPECT_FALSE(Sees("OUT OF ENERGY"));
}

TEST_F(EnergyRefillTest, TheDialogLeadsToTheCrypt) {
    // The tap on the crypt loads this scene, so it has to be registered beforehand.
    Scenes::Register("StageSelect", [] {});
    profile->clearedStages = {"2-10", "3-10"};
    EXPECT_FALSE(EnergyRedirectDialog::TryShowForServerBlockedStart(backend.get(), 6));
    ASSERT_TRUE(EnergyRedirectDialog::TryShowForBlockedBattle(6));
    EXPECT_TRUE(Sees("5 free attacks left today"));
    Shot("out_of_energy");
    // The open dialog follows the profile: as soon as the 6 Energy it was opened for are there, it
    // says so.
    profile->energy = 6;
    game.UntilText("Energy restored", 1);
    game.Tap("CRYPT OF THE DEEPHOLDS");
    game.UntilScene("StageSelect", 2);
    EXPECT_TRUE(CampaignContext::SelectedChapter());
    EXPECT_EQ(events.Last("energy_redirect")["action"], "crypt");
}

}  // namespace
}  // namespace qv
