// The lessons of stages 1-2 to 1-4, played in the real game from an empty folder.
#include "support/game_test.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/dedadev_squad_tutorial.h"

namespace qv {
namespace {

class FirstStagesTest : public test::GameTest {
protected:
    // Level-ups and new heroes come between the result and the map.
    void WinAndReturnToTheMap() {
        game.UntilText("CONTINUE", 240);
        for (game.Wait(3); game.Sees("VICTORY!"); game.Wait(3)) game.Tap("CONTINUE");
        game.UntilScene("StageSelect", 5);
    }

    void ConfirmThePreview() { game.Run("wait 1 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 1"); }

    void ClearTwoStages() {
        Boot();
        game.Run("until-text Welcome 30 \n tap Welcome \n tap @BattleControls/Auto");
        WinAndReturnToTheMap();
        game.Tap("@TutorialFocus");
        ConfirmThePreview();
        game.Run("tap @LeaderSlot \n wait 0.5 \n tap @Card_Diza \n wait 0.5 \n tap @BattleButton");
        WinAndReturnToTheMap();
    }
};

TEST_F(FirstStagesTest, TheArmourLessonLeadsToStageThreeAndDedadevIsShownHisSlot) {
    ClearTwoStages();
    game.Tap("LATER");
    game.Tap("@Stage_3");
    ConfirmThePreview();
    game.Tap("@BattleButton");
    WinAndReturnToTheMap();

    game.Tap("@Stage_4");
    ConfirmThePreview();
    for (const char* instruction : {"Tap an empty squad slot", "Select Dedadev"}) {
        EXPECT_TRUE(Sees(instruction));
        game.Run("tap @TargetFrame \n wait 1");
    }
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
    EXPECT_FALSE(DedadevSquadCoachmark::IsShowing());
}

}  // namespace
}  // namespace qv
