/*
 * Checks buying more arena attacks, from number and price rules to the whole purchase against a
 * scripted backend. Clicking runs local checks first; only a confirmed BUY sends a request. That
 * request is journalled until a verified answer arrives, so a lost answer can be resumed under its
 * first id.
 */
#include <gtest/gtest.h>

#include "arena/arena_attempt_refill_button.h"
#include "core/records/arena_records.h"
#include "economy/durable_pending_economy.h"
#include "engine/ui/ui.h"
#include "support/signed_in_game_test.h"

namespace qv {
namespace {

using Refill = ArenaAttemptRefillButton;

TEST(ArenaRefillTerms, NumbersAndPrices) {
    EXPECT_EQ(Refill::FormatNumber(9999), "9,999");
    // From 12345 on the thousands are cut off and not rounded, so 12999 is still 12K.
    EXPECT_EQ(Refill::FormatNumber(12345), "12K");
    EXPECT_EQ(Refill::FormatNumber(12999), "12K");
    EXPECT_EQ(Refill::FormatNumber(2500000), "2.5M");
    const Refill terms;
    PlayerProfile profile;
    const struct {
        int refillsToday, serverCost, cost;
    } cases[] = {{0, 0, 100}, {1, 0, 200}, {2, 0, 400}, {5, 0, 400}, {1, 150, 150}};
    for (const auto& c : cases) {
        profile.arenaRefillsToday = c.refillsToday;
        profile.arenaRefillCost = c.serverCost;
        EXPECT_EQ(terms.ComputeCost(&profile), c.cost) << c.refillsToday;
    }
}

class RefillButton : public test::SignedInGameTest {
protected:
    void SetUp() override {
        GoOnline();
        // A starting state in which a purchase is allowed: enough gems and no attacks left. Tests
        // then change just what they need.
        profile->gems = 1000;
        profile->pvpDailyAttacks = 0;
        Widget root = Widget::Overlay("Bar", 100);
        button = Refill::Bind(root.Add("Plus").Centered({120, 120}).Button());
        // Requests hang until a test releases them, which leaves time to look at the journal while
        // one is under way.
        refills.Hang();
    }
    void Click() {
        button->OnClick();
        game.Wait(0.2);
    }

    Refill* button = nullptr;
    // This initializer runs while the fixture is being built, before SetUp, so the base class must
    // already have created the backend by then.
    test::ScriptedOperation<ArenaRefillResult, ArenaRefillRequest>& refills =
        backend->On(&IBackendService::RequestArenaAttemptRefill);
};

TEST_F(RefillButton, RefusesWhatCannotBeBoughtBeforeAnyRequest) {
    // Each case spoils a single condition and keeps the others in order, so the toast shows which
    // check refused. No request may have gone out after all of them.
    const struct {
        int attacks, gems, refillsToday;
        const char* toast;
    } cases[] = {{2, 1000, 0, "Use your 2 remaining attacks first."},
                 {0, 50, 0, "Not enough gems (50 / 100)"},
                 {0, 1000, 3, "Daily Arena refill limit reached (3/day)"}};
    for (const auto& c : cases) {
        profile->pvpDailyAttacks = c.attacks;
        profile->gems = c.gems;
        profile->arenaRefillsToday = c.refillsToday;
        Click();
        EXPECT_TRUE(Sees(c.toast)) << c.toast;
    }
    EXPECT_EQ(refills.Calls(), 0);
}

TEST_F(RefillButton, APurchaseIsJournalledAndALostAnswerResumesUnderTheSameId) {
    Click();
    EXPECT_TRUE(Sees("ARENA REFILL"));
    game.Tap("BUY");
    ASSERT_EQ(refills.Calls(), 1);
    const std::string requestId = refills.LastRequest().requestId;
    // The journal must hold the id while the request is still open. Written only after the answer,
    // it would be missing in just the case it is needed for.
    EXPECT_EQ(DurablePendingEconomy::GetPending("arena", "refill")->requestId, requestId);

    refills.Release({});  // no answer at all
    game.Wait(0.5);
    EXPECT_TRUE(Sees("Arena refill could not be verified."));
    Click();  // resumes without asking again
    // A second call without another tap on BUY shows that the click picked up the pending
    // purchase. The same id ties both requests to one purchase; a new id would make it look like a
    // second one.
    ASSERT_EQ(refills.Calls(), 2);
    EXPECT_EQ(refills.LastRequest().requestId, requestId);
    refills.Release({.success = true,
                     .requestId = requestId,
                     .gemsSpent = 100,
                     .gemsBalance = 900,
                     .attemptsGranted = 5,
                     .attemptsRemaining = 5,
                     .maxDailyAttempts = 5,
                     .refillNumberToday = 1});
    game.Wait(0.5);
    EXPECT_EQ(std::tuple(profile->gems, profile->pvpDailyAttacks, profile->arenaRefillsToday),
              std::tuple(int64_t{900}, 5, 1));
    // The entry goes only once the answer has been applied; left behind, it would make the next
    // click resume a finished purchase.
    EXPECT_FALSE(DurablePendingEconomy::GetPending("arena", "refill"));
    EXPECT_TRUE(Sees("+5 Arena attacks (5/5)"));
}

}  // namespace
}  // namespace qv
