// The lessons of stages 1-2 to 1-4, played in the real game from an empty folder.
#include "base/collections.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "tutorial/dedadev_squad_coachmark.h"
#include "tutorial/dedadev_squad_tutorial.h"

namespace qv {
namespace {

class FirstStagesTest : public test::GameTest {
protected:
    // A level-up has a CONTINUE of its own.
    void WinAndReturnToTheMap() {
        game.UntilText("CONTINUE", 240);
        // One round for each CONTINUE, four at most. A plain win taps once and finds none in the
        // second round; a win with a level-up taps twice and stops in the third. The three seconds
        // give the next popup time to appear.
        for (int popups = 0; popups < 4; ++popups) {
            game.Wait(3);
            if (!Contains(game.Texts(), "CONTINUE")) break;
            game.Tap("CONTINUE");
        }
        game.UntilScene("StageSelect", 5);
    }

    // The stage's preview must be open already. BattleButton is found on the preview and again in
    // HeroSelect, so the wait for the scene keeps a caller's next tap from landing on the first
    // one.
    void ConfirmThePreview() { game.Run("wait 1 \n tap @BattleButton \n until-scene HeroSelect 5 \n wait 1"); }

    // The box at `over` leaves every one of `kept` in view.
    static void ExpectUncovered(const std::string& over, std::initializer_list<std::string> kept) {
        const Rect box = Scenes::Find(over)->WorldRect();
        for (const std::string& path : kept)
            EXPECT_FALSE(box.Overlaps(Scenes::Find(path)->WorldRect())) << over << " covers " << path;
    }

    // Ends on the map with 1-1 and 1-2 won. Stage two is opened through the guide's ring, and Diza
    // is put in the leader's slot by hand.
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
    game.Tap("UPGRADE GEAR");
    for (const char* instruction : {"Open the GEAR tab", "Tap a piece of GEAR", "tap the +1 LEVEL button"}) {
        game.UntilText(instruction, 5);
        game.Wait(1);
        // While a piece is to be chosen, every piece and the heroes beside them stay in view.
        if (instruction == std::string_view("Tap a piece of GEAR")) {
            ExpectUncovered("TutorialPopupCanvas/Dialog", {"HeroStrip"});
            for (const char* slot : {"Weapon", "Helmet", "Chest", "Gloves", "Boots", "Accessory"})
                ExpectUncovered("TutorialPopupCanvas/Dialog",
                                {fmt::format("GearTabSlot_{}/SlotName", slot), fmt::format("GearTabSlot_{}", slot)});
        }
        game.Tap("@TutorialFocus");
    }
    game.UntilText("GEAR UPGRADED", 5);
    game.Tap("CONTINUE TO 1-3");
    game.UntilText("SUGGESTED POWER", 5);
    // CONTINUE TO 1-3 has opened the preview itself, so no stage is tapped on the map.
    ConfirmThePreview();
    game.Tap("@BattleButton");
    WinAndReturnToTheMap();

    ASSERT_TRUE(Sees("HERO UNLOCKED!"));
    // The bare tap closes the unlocked hero's screen, which would otherwise stand over the map.
    game.Run("tap 100,600 \n wait 1 \n tap @Stage_4");
    ConfirmThePreview();
    ExpectUncovered("CoachmarkCanvas/Callout", {"LeaderCardHolder"});
    // The frame has one name in both steps but moves from the slot to the hero, so the instruction
    // is checked before each tap.
    for (const char* instruction : {"Tap an empty squad slot", "Select Dedadev"}) {
        EXPECT_TRUE(Sees(instruction));
        game.Run("tap @TargetFrame \n wait 1");
    }
    EXPECT_FALSE(DedadevSquadTutorial::IsPending());
    EXPECT_FALSE(DedadevSquadCoachmark::IsShowing());
}

}  // namespace
}  // namespace qv
