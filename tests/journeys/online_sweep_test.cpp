// Online, a sweep that RUN AGAIN began and that reaches a level: the service pays it, and the level's popup waits for
// the dialog to close and then follows.
#include "core/profile/player_profile.h"
#include "economy/player_level_popup_controller.h"
#include "journeys/journey_steps.h"
#include "journeys/online_journey.h"
#include "prep/sweep_dialog.h"

namespace qv {
namespace {

class OnlineSweep : public test::OnlineJourney {};

TEST_F(OnlineSweep, ALevelReachedInARunAgainIsShownOnceTheDialogCloses) {
    MakeAccountOnTheService([](PlayerProfile& player) {
        test::Steps::PastTheTutorial(player, 4, 4);
        player.experience = 1700;
        player.energy = player.maxEnergy = 36;
    });
    PlayOnline();
    Launch([&] {
        ToTheMenu();
        test::Steps::CloseTheLoginRewards(game);
        game.Wait(6);
        if (Sees("WELCOME PACK")) TapAndWait("CANCEL");
        game.Run("tap PLAY! \n until-scene QV_GameModes_Pro 5 \n wait 1 \n tap Enter \n until-scene StageSelect 5 \n "
                 "wait 2 \n tap @Stage_4 \n wait 1 \n tap @SweepButton \n wait 1 \n tap @Tick_1 \n tap @Confirm \n "
                 "wait 2");
        // 200 a battle of 1-4: the first run stays below the level's 2,000, the next goes past them.
        ASSERT_EQ(Player().playerLevel, 4);
        ASSERT_EQ(Player().experience, 1900);
        game.Run("tap \"RUN AGAIN\" \n wait 1 \n tap @Tick_1 \n tap @Confirm \n wait 2");
        ASSERT_EQ(Player().playerLevel, 5);
        EXPECT_TRUE(Sees("BATTLE WON"));
        EXPECT_FALSE(PlayerLevelPopupController::IsShowing()) << "over the dialog";
        TapAndWait("AWESOME!", 2);
        EXPECT_FALSE(SweepDialog::IsShowing());
        EXPECT_TRUE(Sees("YOU HAVE REACHED THE NEXT LEVEL!"));
        Shot("online_sweep_level");
        TapAndWait("CONTINUE", 3);
        EXPECT_FALSE(PlayerLevelPopupController::IsShowing());
        EXPECT_FALSE(PlayerLevelPopupController::HasPending());
    });
    service.Kill();
    EXPECT_EQ(StoredProfile().playerLevel, 5);
}

}  // namespace
}  // namespace qv
