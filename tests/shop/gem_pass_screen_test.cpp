// The daily gem pass: its portion once per UTC day, its badge, and its screen of days before and while it runs.
#include "shop/gem_pass_screen.h"
#include "base/clock.h"
#include "support/signed_in_game_test.h"
#include "support/tracked_events.h"

namespace qv::test {
namespace {

class GemPassScreenTest : public SignedInGameTest {
protected:
    GemPassScreenTest() {
        profile->playerId = "player-1";
        profile->gems = 0;
    }
    TrackedEvents events;
};

TEST_F(GemPassScreenTest, APassGrantsOnePortionEachUtcDayAndShowsItsBadgeUntilSeen) {
    profile->gemPackRemainingPortions = 2;
    profile->gemPackDailyAmount = 30;
    GemPassScreen::MockDailyTick(*profile);
    GemPassScreen::MockDailyTick(*profile);
    EXPECT_EQ(profile->gems, 30);
    game.Wait(0.3);
    EXPECT_TRUE(Sees("+30 Gems - Daily Gem Pack (1 left)"));
    EXPECT_TRUE(GemPassScreen::ShouldShowBadge(profile.get()));
    GemPassScreen::OpenActive(profile.get(), "main_menu_entry");
    EXPECT_FALSE(GemPassScreen::ShouldShowBadge(profile.get()));

    Clock::Advance(TimeSpan::FromDays(1));
    GemPassScreen::MockDailyTick(*profile);
    EXPECT_EQ(profile->gems, 60);
    EXPECT_FALSE(GemPassScreen::IsActive(profile.get()));  // the last portion ends the pass at once
    EXPECT_FALSE(GemPassScreen::ShouldShowBadge(profile.get()));
}

TEST_F(GemPassScreenTest, ThePreviewAndTheRunningPassShowTheirDays) {
    GemPassScreen::OpenDetails("shop_card_artwork");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("0 / 30"));
    EXPECT_TRUE(Sees("DAY 30"));
    EXPECT_FALSE(Sees("NEXT LOGIN"));
    EXPECT_EQ(events.Last("gem_pass_details_opened")["mode"], "preview");
    Shot("gem_pass_preview");
    game.Tap("@Close");
    game.Wait(0.2);

    profile->gemPackRemainingPortions = 27;
    profile->gemPackRunGranted = 3;
    profile->gemPackDailyAmount = 30;
    profile->gemPackLastGrantDay = GemPassScreen::TodayUtc();
    GemPassScreen::OpenDetails("shop_card_artwork");
    game.Wait(0.5);
    EXPECT_TRUE(Sees("3 / 30"));
    EXPECT_TRUE(Sees("NEXT LOGIN"));
    EXPECT_TRUE(Sees("CLAIMED"));
    EXPECT_EQ(events.Last("gem_pass_screen_opened")["mode"], "active");
    Shot("gem_pass_active");
}

TEST_F(GemPassScreenTest, AGradientFadesIntoItsRowsOwnColourNotIntoBlack) {
    const Color bottom = GemPassScreen::GradientPixel(0), top = GemPassScreen::GradientPixel(63);
    EXPECT_EQ(bottom.a, 0);
    EXPECT_EQ(top.a, 1);
    EXPECT_EQ(bottom.r, 1);  // a tint of the ramp keeps its hue all the way down
}

}  // namespace
}  // namespace qv::test
