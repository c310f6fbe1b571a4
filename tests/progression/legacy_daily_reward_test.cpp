/*
 * Checks the older daily reward chain and the login bonus by playing them from the main menu. The
 * chain takes its day from the time and count of the last claim, which are held in the profile and
 * mirrored in the device preferences, and the popup pays and shows that day. The login bonus pays
 * as soon as it is checked, and its card waits for the next main menu. The tests move the clock or
 * rewrite these records between claims to reach later days.
 */
#include "app/game_services.h"
#include "base/clock.h"
#include "core/definitions/gear_database.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/templates.h"
#include "platform/prefs.h"
#include "progression/legacy/daily_login_reward.h"
#include "progression/legacy/daily_reward_chain.h"
#include "progression/legacy/daily_reward_popup.h"
#include "support/game_test.h"

namespace qv {
namespace {

using legacy::DailyRewardManager;

class LegacyDailyRewardTest : public test::GameTest {
protected:
    static PlayerProfile& Player() { return *GameServices::Player(); }
    // Gold and gems are set to 0 so that the balances checked later are the rewards alone.
    void ToTheMenu() {
        Boot();
        game.Run("wait 3 \n set tutorialComplete true \n set tutorialStep 100 \n set gold 0 \n set gems 0 \n load "
                 "MainMenu \n wait 1");
    }
    // Shows a new popup from its template. The scene owns it, so the reference is good only while
    // the popup exists.
    static legacy::DailyRewardPopup& OpenPopup() {
        legacy::DailyRewardPopup* popup =
            Templates::Instantiate("LegacyDailyRewardPopup")->GetComponent<legacy::DailyRewardPopup>();
        popup->Show();
        return *popup;
    }
};

TEST_F(LegacyDailyRewardTest, TheChainGrowsOnConsecutiveDatesAndStartsAgainAfterAMissedOne) {
    Launch([&] {
        ToTheMenu();
        OpenPopup();
        game.Wait(0.2);
        EXPECT_TRUE(Sees("Day 1 — claim your reward!"));
        Shot("legacy_daily_chain");
        game.Run("tap CLAIM \n wait 0.2");
        EXPECT_EQ(Player().gold, 200);
        EXPECT_TRUE(Sees("Day 1: +200 Gold"));
        EXPECT_TRUE(Sees("Already claimed today. Day 2 unlocks tomorrow!"));
        game.Run("tap CLAIMED \n wait 0.2");
        EXPECT_EQ(Player().gold, 200);

        // Moving the clock does not redraw an open popup, so it is refreshed before the next tap.
        Clock::Advance(TimeSpan::FromDays(1));
        legacy::DailyRewardPopup::Instance()->Refresh();
        game.Run("tap CLAIM \n wait 0.2");
        EXPECT_TRUE(Sees("Day 2: +500 Gold +1 Uncommon Skill Tome"));
        // Two dates later the chain starts again.
        Clock::Advance(TimeSpan::FromDays(2));
        // The last claim was on day 2. One date without a claim lies between, so the chain gives 1
        // and not 3.
        EXPECT_EQ(DailyRewardManager::GetCurrentChainDay(&Player()), 1);
    });
}

TEST_F(LegacyDailyRewardTest, TheToastSaysWhatWasGrantedAndTheMirrorWinsWhenLater) {
    Launch([&] {
        ToTheMenu();
        // Day 6 of the chain is an Epic gear piece; without an Epic template nothing is granted, and the toast says so.
        Player().dailyLastClaimUtc = Clock::UtcNow().AddDays(-1).ToIso();
        // Five claims with the last one yesterday make today the sixth day of the chain.
        Player().dailyClaimCount = 5;
        GearDatabase::SetCatalogue({});
        const std::size_t gear = Player().ownedGear.size();
        OpenPopup();
        game.Run("tap CLAIM \n wait 0.2");
        EXPECT_EQ(Player().ownedGear.size(), gear);
        EXPECT_FALSE(game.Sees("+1 Epic Gear"));
        // The day is used up even though no gear could be granted, so the chain goes on from 6.
        EXPECT_EQ(Player().dailyClaimCount, 6);

        // A mirror written after the profile's last claim wins, both for the time and for the count.
        Prefs::SetString(DailyRewardManager::PREF_LAST_CLAIM, Clock::UtcNow().AddDays(1).ToIso());
        // The mirror's 3 is lower than the profile's 6 and still wins, so the choice is made by
        // the later time and not by the larger count.
        Prefs::SetInt(DailyRewardManager::PREF_CLAIM_COUNT, 3);
        EXPECT_EQ(DailyRewardManager::GetEffectiveClaimCount(&Player()), 3);
        // An empty time in the profile counts as older than the mirror, so the mirror's time is
        // returned.
        Player().dailyLastClaimUtc.clear();
        EXPECT_EQ(DailyRewardManager::GetEffectiveLastClaim(&Player()), Clock::UtcNow().AddDays(1).ToIso());
    });
}

TEST_F(LegacyDailyRewardTest, TheLoginBonusIsGrantedOncePerDateAndShownOnTheNextMainMenu) {
    Launch([&] {
        ToTheMenu();
        legacy::DailyLoginReward& bonus = legacy::DailyLoginReward::EnsureInstance("DailyLoginReward");
        // Called twice on one date: 500 gold and 10 gems show that only the first call paid. The
        // money is there before the card has been seen.
        bonus.CheckAndShow();
        bonus.CheckAndShow();
        EXPECT_EQ(Player().gold, 500);
        EXPECT_EQ(Player().gems, 10);
        // Another scene must not use up the waiting card, which belongs to the main menu.
        game.Run("load HeroCollection \n wait 1");
        EXPECT_FALSE(game.Sees("Welcome back, hero!"));
        game.Run("load MainMenu \n wait 1");
        EXPECT_TRUE(Sees("Welcome back, hero!"));
        game.Run("tap @DailyRewardCanvas/Card/ClaimButton \n wait 0.5");
        EXPECT_FALSE(game.Sees("Welcome back, hero!"));
    });
}

}  // namespace
}  // namespace qv
