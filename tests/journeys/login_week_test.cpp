// A week of a returning player's days, from the main menu by taps: the login tracks of each day, the day's missions
// counted by playing and claimed, and a battle pass tier, with a kill in the middle of a day's claims.
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "journeys/later_journey.h"
#include "journeys/login_rewards.h"

namespace qv {
namespace {

class LoginWeek : public LaterJourney {
protected:
    // A veteran whose account is older than its first day, just short of the pass's first tier.
    void PrepareTheWeek() {
        Prepare(3, [](PlayerProfile& player) {
            player.localMockAccountCreatedUtc = "2026-12-01T00:00:00.0000000Z";
            player.battlePassSeasonId = "season_1";
            player.battlePassXp = 95;
            player.gold = 0;
            player.gems = 0;
        });
    }
    void ToTheMenu() {
        Boot();
        game.UntilScene("MainMenu");
        game.Wait(2);
    }
    // Today's reward of a track, from the popup that the day's first visit opens.
    void ClaimTheTrack(const std::string& title) { test::LoginRewards::ClaimTheTrack(game, title); }
    void ClaimBothTracks() {
        test::LoginRewards::ClaimBothTracks(game);
        EXPECT_FALSE(game.Sees("Monthly Login Rewards"));
    }
    void NextDay() { Clock::Advance(TimeSpan::FromDays(1)); }
};

TEST_F(LoginWeek, EachDayPaysItsTracksOnceAndTheFirstDaysPlayPaysItsMissionsAndATier) {
    PrepareTheWeek();
    NextDay();
    Launch([&] {
        ToTheMenu();
        ClaimBothTracks();
        EXPECT_EQ(Player().gold, 1'000 + 1'500);
        EnterMode("Campaign");
        for (const char* stage : {"@Stage_4", "@Stage_5", "@Stage_6"}) {
            TapAndWait(stage);
            // The squad screen remembers the first fight's squad.
            Win(std::string(stage) == "@Stage_4" ? kWholeSquad : Squad{});
            ReturnToTheMap();
        }
        HomeToTheMenu();
        game.Tap("@SubMenuMission");
        game.UntilScene("Missions", 5);
        game.Wait(0.5);
        // Three battles won of the five, and the three stages done.
        EXPECT_TRUE(Sees("3 / 5"));
        EXPECT_EQ(TextAt("Mission_Daily_ClearStages/ClaimGroup/ClaimButton/Label"), "Claim");
        const int64_t gems = Player().gems;
        TapAndWait("@Mission_Daily_ClearStages/ClaimGroup/ClaimButton");
        EXPECT_EQ(Player().gems, gems + 10);
        game.Run("tap @Button_Back \n until-scene MainMenu 5 \n wait 1 \n tap \"BATTLE PASS\" \n until-scene "
                 "BattlePass 5 \n wait 1");
        EXPECT_EQ(Player().battlePassXp, 95 + 3 * 20);
        const int64_t gold = Player().gold;
        TapAndWait("@Free_1");
        EXPECT_EQ(Player().gold, gold + 1'000);
    });
    for (int day = 2; day <= 7; ++day) {
        NextDay();
        if (day == 4) {
            // Killed between the two claims of the day: the first stays paid, the second is still there.
            Launch(
                [&] {
                    ToTheMenu();
                    ClaimTheTrack("7-Day Login Rewards");
                    game.UntilText("Monthly Login Rewards", 5);
                },
                Ending::Kill);
            Launch([&] {
                ToTheMenu();
                ClaimTheTrack("Monthly Login Rewards");
                EXPECT_EQ(Player().daily7DayLastClaimedDay, 4);
                EXPECT_EQ(Player().daily30DayLastClaimedDay, 4);
            });
            continue;
        }
        Launch(
            [&] {
                ToTheMenu();
                ClaimBothTracks();
            },
            day == 5 ? Ending::Kill : Ending::Quit);
    }
    Launch([&] {
        ToTheMenu();
        EXPECT_FALSE(game.Sees("7-Day Login Rewards"));
        EXPECT_EQ(Player().daily7DayLastClaimedDay, 7);
        EXPECT_EQ(Player().daily30DayLastClaimedDay, 7);
        // The 7-day track's gems (10 and 50), the 30-day track's (15 and 60), and the stages mission's 10.
        EXPECT_EQ(Player().gems, 10 + 50 + 15 + 60 + 10);
        EXPECT_TRUE(Player().IsFreeTierClaimed(1));
    });
    // The eighth day starts the 7-day track again and moves the 30-day one on.
    NextDay();
    Launch([&] {
        ToTheMenu();
        game.UntilText("7-Day Login Rewards", 5);
        EXPECT_TRUE(Sees("0/7"));
        EXPECT_EQ(Player().daily30DayCurrentDay, 8);
    });
}

}  // namespace
}  // namespace qv
