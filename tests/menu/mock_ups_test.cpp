/*
 * Opens three prototype menu controllers, one per test, and drives them through their setters and
 * through taps on their visible labels. The tests read back shown text, bar fills and handle
 * position, and look right after an animated setter as well as after its animation has had time to
 * end.
 */
#include "menu/prototype/premium_battle_pass_controller.h"
#include "menu/prototype/reward_track_controller.h"
#include "menu/prototype/skill_upgrade_popup_controller.h"
#include "support/game_test.h"

namespace qv::prototype {
namespace {

class MockUpTest : public test::GameTest {
protected:
    template <class Screen>
    Screen& Open(const char* name) {
        Screen& screen = Widget::Overlay("Canvas", 0).AddTemplate(name).With<Screen>();
        game.Wait(0.1);
        return screen;
    }
};

TEST_F(MockUpTest, ThePassCardClampsItsExperienceAndBuysNothing) {
    auto& card = Open<PremiumBattlePassController>("PremiumPassMockUp");
    Shot("pass");
    EXPECT_TRUE(Sees("UNLOCK Seraphine"));
    // The text clamps to 3,000 at once while the bar is still below half; it needs the wait below
    // to fill. Without animation, -5 empties the bar immediately.
    card.SetXp(5000, true);
    EXPECT_TRUE(Sees("3,000"));
    EXPECT_LT(card.xpBarFill->FillAmount(), 0.5f);
    game.Wait(0.8);
    EXPECT_EQ(card.xpBarFill->FillAmount(), 1);
    card.SetXp(-5, false);
    EXPECT_EQ(card.xpBarFill->FillAmount(), 0);

    card.SetLocalizedPrice("39 kr");
    game.Tap("UNLOCK PREMIUM • 39 kr");
    EXPECT_FALSE(card.owned);
    card.SetOwned(true);
    // The tap before ownership logged the one request and left owned false. This tap on an owned
    // pass must log nothing, so the count stays at 1.
    game.Tap("PREMIUM ACTIVE");
    EXPECT_EQ(test::TimesLogged("Purchase requested"), 1);
}

TEST_F(MockUpTest, TheSkillPopupSpendsTomesUntilTheyOrTheLevelsRunOut) {
    auto& popup = Open<SkillUpgradePopupController>("SkillUpgradeMockUp");
    // Level 3 of 5 with 3 tomes at 2 per upgrade: one upgrade leaves level 4 and 1 tome, so the
    // button reads NEED 1 and tapping it changes nothing.
    popup.Open("Volley", "Hits every enemy.", {}, TomeRarity::Epic, 3, 5, 3, 2);
    game.Tap("UPGRADE");
    game.Wait(0.3);
    Shot("skill");
    game.Tap("NEED 1");
    EXPECT_TRUE(Sees("Lv 4/5"));
    popup.Open("Volley", "", {}, TomeRarity::Epic, 4, 5, 9, 2);
    game.Tap("UPGRADE");
    EXPECT_TRUE(Sees("MAXED"));
    EXPECT_FALSE(game.Sees("Epic Tome"));
}

TEST_F(MockUpTest, TheRewardTrackAnimatesOnlyWhileItIsShown) {
    auto& track = Open<RewardTrackController>("RewardTrackMockUp");
    track.SetProgress(12, true);
    EXPECT_TRUE(Sees("12/30"));
    EXPECT_LT(track.barFill->FillAmount(), 0.1f);
    game.Wait(0.7);
    Shot("track");
    // 12 of 30 is 0.4 of the track's width.
    EXPECT_FLOAT_EQ(track.barHandle->Position().x, track.barTrack->Size().x * 0.4f);

    track.SetTileState(6, TileState::Claimed);
    track.SetTileState(2, TileState::Claimed);
    EXPECT_TRUE(track.tiles[2].root["Check"]->IsActive());
    Widget(track).Hidden();
    // While hidden, even an animated change fills the bar at once, and 99 is clamped to the full
    // 30.
    track.SetProgress(99, true);
    EXPECT_EQ(track.barFill->FillAmount(), 1);
}

}  // namespace
}  // namespace qv::prototype
