/*
 * Checks the limited progress event from its number formatting up to the popup on screen. The
 * display tests call pure functions for the track's fill, short numbers and durations. The screen
 * tests run at a fixed virtual time over a scripted server whose status has three milestones
 * reached, one of them already claimed. A claim is held open on purpose, so that the popup can be
 * looked at before, during and after it.
 */
#include <gtest/gtest.h>

#include "app/global_escape_handler.h"
#include "base/clock.h"
#include "campaign/stage_map_fixture.h"
#include "engine/scene/scenes.h"
#include "events/limited_progress_event_popup.h"
#include "events/rules/limited_progress_event_display.h"
#include "offers/main_menu_event_hub.h"
#include "offers/main_menu_event_hub_popup.h"
#include "support/test_time.h"

namespace qv {
namespace {

using namespace LimitedProgressEventDisplay;

std::vector<LimitedProgressEventMilestone> Thresholds(std::initializer_list<int> scores) {
    std::vector<LimitedProgressEventMilestone> milestones;
    int index = 1;
    for (const int score : scores) {
        // Braced initializers run in order, so index has already moved on when the amount is
        // worked out: the first milestone has index 1 and 1000 Gold.
        milestones.push_back({.index = index++,
                              .requiredScore = score,
                              .rewards = {{.type = "Gold", .id = "Gold", .amount = 500 * index},
                                          {.type = "Item", .id = "SkillTomeRare", .amount = 1}}});
    }
    return milestones;
}

TEST(LimitedProgressEventDisplay, TheFillPutsEachThresholdOnItsNode) {
    const auto milestones = Thresholds({150, 400, 800, 1300, 1900, 2500, 2800});
    struct Case {
        int score, goal;
        float fill;
    };
    // Nodes are evenly spaced from 0.036 to 0.964 whatever their scores, so seven of them stand
    // 0.15467 apart and 400 lands on 0.036 + 0.15467 = 0.19067. Between nodes the fill is linear:
    // 75 is half way to the first, 0.018. The stretch past the last node runs to the goal, so 2900
    // of 3000 gives 0.982.
    for (const Case& row : {Case{0, 2800, 0},
                            {75, 2800, 0.018f},
                            {150, 2800, 0.036f},
                            {400, 2800, 0.19067f},
                            {2799, 2800, 0.96349f},
                            {2800, 2800, 1},
                            {2800, 3000, 0.964f},
                            {2900, 3000, 0.982f},
                            {3000, 3000, 1}}) {
        EXPECT_NEAR(CalculateTrackFill(row.score, row.goal, milestones), row.fill, 1e-4f)
            << row.score << "/" << row.goal;
    }
    EXPECT_NEAR(CalculateTrackFill(50, 100, Thresholds({200})), 0.25f, 1e-6f);
    // Without thresholds the fill is simply the score over the goal.
    EXPECT_EQ(CalculateTrackFill(50, 100, {}), 0.5f);
    // Falling thresholds never divide by zero.
    EXPECT_GE(CalculateTrackFill(120, 500, Thresholds({100, 100, 50})), 0);
}

TEST(LimitedProgressEventDisplay, CompactNumbersAndDurations) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // Numbers up to 9,999 are written out with a comma. Shortened ones are cut, not rounded, so
    // 999999 stays 999K and does not turn into 1M.
    for (const Case& row : {Case{999, "999"},
                            {1000, "1,000"},
                            {-1500, "-1,500"},
                            {9999, "9,999"},
                            {25000, "25K"},
                            {999999, "999K"},
                            {1000000, "1M"},
                            {2250000, "2.25M"}}) {
        EXPECT_EQ(FormatCompactNumber(row.value), row.text);
    }
    // Durations are in milliseconds and show two units: seconds are dropped once there are hours,
    // and minutes once there are days. A negative time shows as zero.
    EXPECT_EQ(FormatDuration(-5), "0M 0S");
    EXPECT_EQ(FormatDuration(42'000), "0M 42S");
    EXPECT_EQ(FormatDuration((3 * 3600 + 7 * 60) * 1000LL), "3H 7M");
    EXPECT_EQ(FormatDuration((29 * 3600) * 1000LL), "1D 5H");
}

class LimitedEventScreen : public test::StageMapTest {
protected:
    LimitedEventScreen() {
        Clock::SetVirtual({2026, 12, 28, 12});
        // A tick is 100 nanoseconds, so 10000 of them make a millisecond.
        const int64_t nowMs = (Clock::UtcNow() - DateTime(1970, 1, 1)).ticks / 10000;
        // A score of 900 has passed 150, 400 and 800, which are bits 0 to 2. Bit 0 is claimed,
        // which leaves 0b110 = 6 to claim.
        status = {.success = true,
                  .eventId = "ascension_20261228",
                  .eventKind = "ascension",
                  .startUtcMs = nowMs - 3600'000,
                  .endUtcMs = nowMs + 2 * 86400'000LL,
                  .serverUtcMs = nowMs,
                  .isActive = true,
                  .score = 900,
                  .goal = 2800,
                  .claimedMask = 1,
                  .claimableMask = 6,
                  .milestones = Thresholds({150, 400, 800, 1300, 1900, 2500, 2800})};
        server->On(&IBackendService::GetLimitedProgressEventStatus).Answer(status);
    }
    LimitedProgressEventStatus status;
};

TEST_F(LimitedEventScreen, TheHubsEventsRowOpensItAndAClaimTakesEveryReachedMilestone) {
    auto& claims = server->On(&IBackendService::ClaimLimitedProgressEventRewards);
    // The claim gets no answer until Release, which keeps the popup in its claiming state for the
    // checks in between.
    claims.Hang();
    GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    game.Load("MainMenu");
    game.Wait(2);
    game.Tap("@Hub_Events");
    game.Wait(1);
    game.Tap("@LimitedProgressEventRow");
    game.Wait(1);
    ASSERT_TRUE(LimitedProgressEventPopup::IsOpen());
    Shot("limited_event");
    EXPECT_TRUE(Sees("HALL OF ASCENSION"));
    EXPECT_TRUE(Sees("900"));
    EXPECT_TRUE(Sees("CLAIM REWARDS"));
    // The hub's column steps aside while the screen is open.
    game.Wait(1.2);
    EXPECT_FALSE(game.Sees("TOURNAMENTS"));

    game.Tap("CLAIM REWARDS");
    game.Wait(0.5);
    ASSERT_EQ(claims.Calls(), 1);
    // One call asks for both open milestones at once, as the mask 6.
    EXPECT_EQ(std::get<1>(claims.Arguments(0)), 6);
    EXPECT_TRUE(Sees("CLAIMING..."));
    // Closing waits for the claim.
    game.Tap("@LimitedProgressEventPopup/SafeArea/Panel/CloseButton");
    game.Back();
    game.Wait(0.3);
    EXPECT_TRUE(LimitedProgressEventPopup::IsOpen());

    LimitedProgressEventClaimResult claimed;
    // The result extends the status, so this copies the status part alone. The masks are then set
    // to what a full claim leaves: 1 | 6 = 7 claimed and nothing claimable.
    static_cast<LimitedProgressEventStatus&>(claimed) = status;
    claimed.claimedMask = 7;
    claimed.claimableMask = 0;
    claims.Release(claimed);
    game.Wait(1);
    Shot("limited_event_claimed");
    EXPECT_TRUE(Sees("Event rewards received!"));
    EXPECT_EQ(LimitedProgressEventPopup::Active()->HeldStatus()->claimedMask, 7);
    // Nothing is left to claim, but 900 is still short of the goal of 2800.
    EXPECT_TRUE(Sees("KEEP GOING"));
    // Back closes it as its close button would, and leads back to the hub's list that it was opened from; the next
    // back closes that, and leaves the menu beneath.
    game.Back();
    game.Wait(0.5);
    EXPECT_FALSE(LimitedProgressEventPopup::IsOpen());
    ASSERT_TRUE(MainMenuEventHubPopup::Active());
    EXPECT_TRUE(Sees("HALL OF ASCENSION"));
    game.Back();
    game.Wait(0.5);
    EXPECT_FALSE(MainMenuEventHubPopup::Active());
    EXPECT_EQ(Scenes::ActiveName(), "MainMenu");
}

TEST_F(LimitedEventScreen, TheEnergyPacksShortcutClosesForTheShop) {
    // The status is handed over directly, so the popup opens without the menu or the hub.
    LimitedProgressEventPopup::Show(status);
    game.Wait(0.5);
    LimitedProgressEventPopup::Active()->OpenEnergyPacks();
    game.Wait(0.2);
    EXPECT_FALSE(LimitedProgressEventPopup::IsOpen());
    game.UntilScene("Shop", 5);
}

TEST_F(LimitedEventScreen, AFailedStatusSaysSoAndOffersNoClaim) {
    // This replaces the fixture's answer and must come before Show, which is given no status and
    // leaves the popup to the server's.
    server->On(&IBackendService::GetLimitedProgressEventStatus).Answer({.errorMessage = "Event is resting"});
    LimitedProgressEventPopup::Show(std::nullopt);
    game.Wait(1);
    EXPECT_TRUE(Sees("UNAVAILABLE"));
    EXPECT_TRUE(Sees("Event is resting"));
    EXPECT_FALSE(game.Sees("CLAIM REWARDS"));
}

}  // namespace
}  // namespace qv
