// Online, two players of one service: a veteran shares an invite code, a new player links it within the first days by
// taps, plays to the first milestone, and the veteran claims its reward once, through a kill of the game in the middle
// of the claim.
#include <fmt/format.h>

#include <fstream>

#include "base/clock.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "referral/referral_manager.h"
#include "service/store/store.h"
#include "tutorial/relic_boss_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv {
namespace {

class OnlineReferral : public test::OnlineJourney {
protected:
    OnlineReferral() : OnlineJourney(KeepingGameTime{}) {}

    static void PastTheTutorial(PlayerProfile& player, int level) { test::Steps::PastTheTutorial(player, level, 7); }
    void ToTheInvites() {
        Boot();
        // A veteran has met the relic bosses, whose introduction would take the menu's turn.
        RelicBossOnboarding::MarkIntroDone();
        game.UntilScene("MainMenu");
        game.Wait(2);
        game.Tap("Invite");
        game.Wait(2);
    }
    // Today's login rewards taken already, so that their popups keep out of the way; the service changes nothing of
    // a track on the day of its last login.
    void BeforeTheLaunch(const std::function<void(PlayerProfile&)>& change = {}) {
        service.Kill();
        ChangeStoredProfile([&](PlayerProfile& player) {
            const std::string today = Clock::UtcNow().DayKey();
            player.daily7DayLastLoginUtc = player.daily30DayLastLoginUtc = today;
            player.daily7DayCurrentDay = player.daily7DayLastClaimedDay = std::max(1, player.daily7DayCurrentDay);
            player.daily30DayCurrentDay = std::max({1, player.daily30DayCurrentDay, player.daily30DayLastClaimedDay});
            player.daily30DayLastClaimedDay = player.daily30DayCurrentDay;
            if (change) change(player);
        });
        service.Restart();
        PlayOnline();
    }
    std::string CodeFile() const { return serviceFolder.Path() + "/shared-code"; }
    std::string GoldFile() const { return serviceFolder.Path() + "/gold-before-claim"; }
    int64_t StoredGold() { return StoredProfile().gold; }

    TempFolder friendFolder;
};

TEST_F(OnlineReferral, AFriendLinksAndPlaysAndTheInviterIsPaidOnceThroughAKill) {
    // The inviter has played for a week and more.
    MakeAccountOnTheService([](PlayerProfile& player) {
        PastTheTutorial(player, 12);
        player.gold = 1000;
    });
    Clock::Advance(TimeSpan::FromDays(8));
    BeforeTheLaunch();
    Launch([&] {
        ToTheInvites();
        EXPECT_TRUE(Sees("SHARE INVITE"));
        EXPECT_TRUE(Sees("No friends have joined with your code yet. Share it to get started!"));
        const std::string code = TextAt("InviteCodePanel/Code");
        EXPECT_EQ(code.substr(0, 2), "QV");
        std::ofstream(CodeFile()) << code;
        Shot("referral_inviter_empty");
        game.Tap("COPY CODE");
        game.Wait(0.5);
        EXPECT_TRUE(Sees("Code copied. Your friend enters it in Invite."));
    });
    std::string code;
    std::ifstream(CodeFile()) >> code;
    ASSERT_EQ(code.size(), 10u);

    // A friend installs the game on another device and links the code in the first days, by taps.
    UseDataFolder(friendFolder.Path());
    MakeAccountOnTheService([](PlayerProfile& player) { PastTheTutorial(player, 2); });
    BeforeTheLaunch();
    Launch([&] {
        ToTheInvites();
        game.Tap("I HAVE A CODE");
        game.Wait(0.5);
        game.Tap("@CodeInput");
        game.Type(ToLower(code.substr(0, 4)) + " " + code.substr(4));
        game.Wait(0.3);
        EXPECT_TRUE(Sees(code));  // as the code is read: capitals, no blanks
        Shot("referral_friend_code");
        game.Tap("USE CODE");
        game.Wait(0.5);
        EXPECT_TRUE(Sees("USE INVITE CODE?"));
        game.Tap("@ButtonRow/USE CODE");
        game.Wait(2);
        EXPECT_TRUE(Sees("Code linked. Your inviter earns rewards as you play."));
        EXPECT_TRUE(Sees("Invited by Hero_"));
        Shot("referral_friend_linked");
    });
    // The friend plays to level 5 on two days.
    Clock::Advance(TimeSpan::FromDays(2));
    BeforeTheLaunch([](PlayerProfile& player) {
        player.playerLevel = 5;
        player.daily30DayCurrentDay = player.daily30DayLastClaimedDay = 2;
    });

    // The inviter claims the first reward; the game is killed at once.
    UseDataFolder("");
    BeforeTheLaunch();
    Launch(
        [&] {
            ToTheInvites();
            EXPECT_TRUE(Sees("CLAIM"));
            Shot("referral_inviter_claimable");
            std::ofstream(GoldFile()) << Player().gold;
            game.Tap("CLAIM");
            game.Wait(0.2);
            EXPECT_TRUE(Sees("Reward received: 5,000 Gold"));
            Shot("referral_inviter_receipt");
        },
        Ending::Kill);

    Launch([&] {
        ToTheInvites();
        game.Wait(8);  // the claim outbox settles what the kill left
        EXPECT_TRUE(Sees("CLAIMED"));
        EXPECT_FALSE(ReferralManager::HasClaimableReward());
        Shot("referral_inviter_claimed");
    });
    service.Kill();
    int64_t before = 0;
    std::ifstream(GoldFile()) >> before;
    EXPECT_GT(before, 0);
    EXPECT_EQ(StoredGold(), before + 5000);
}

}  // namespace
}  // namespace qv
