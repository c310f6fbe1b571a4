/*
 * Plays real screens by script and presses the back key while a popup is open. The key has to
 * reach the topmost popup first, and the screen beneath may react only once that popup is gone.
 * Popups that demand an answer, a required update or a connection absorb the key and stay. Text on
 * screen and the active scene's name show who took the press.
 */
#include "ui/common/back_key.h"

#include "app/update/version_update_service.h"
#include "core/records/title_config.h"
#include "engine/scene/scenes.h"
#include "support/game_test.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/system_popup_controller.h"

namespace qv {
namespace {

class BackKeyTest : public test::GameTest {
protected:
    void SetUp() override {
        Boot();
        // The tutorial is marked as finished after the first battle scene is reached, so the later
        // scripts run with its progress already complete.
        game.Run("until-scene Battle 60 \n set tutorialStep 100 \n set tutorialComplete true");
    }

    // The popup must already be showing. A failed ASSERT leaves just this helper, not the calling
    // test, so the caller's later steps still run.
    void ExpectBackCloses(const std::string& shown, const std::string& scene) {
        ASSERT_TRUE(Sees(shown));
        game.Run("back \n wait 0.5");
        EXPECT_FALSE(game.Sees(shown)) << shown;
        EXPECT_EQ(Scenes::ActiveName(), scene) << shown;
    }
};

struct Case {
    const char* play;  // from the scene's load to the popup
    const char* shown;
    const char* scene;
    const char* route;  // where the key leads once the popup has closed
};

TEST_F(BackKeyTest, APopupClosesBeforeTheScreenGoesBack) {
    const Case cases[] = {
        {"load HeroCollection \n wait 1.5 \n tap @GEARTab \n tap @GearTabSlot_Helmet", "MATERIALS", "HeroCollection",
         "MainMenu"},
        {"load HeroCollection \n wait 1.5 \n tap @GEARTab \n tap \"CHANGE EQUIPMENT\"", "AUTO", "HeroCollection",
         "MainMenu"},
        {"load StageSelect \n wait 1.5 \n tap 1", "SUGGESTED POWER", "StageSelect", "QV_GameModes_Pro"},
        {"load StageSelect \n wait 1.5 \n tap NORMAL", "HARD", "StageSelect", "QV_GameModes_Pro"},
        {"load StageSelect \n wait 1.5 \n tap 1 \n tap BATTLE \n until-scene HeroSelect 5 \n wait 1 \n tap LEADER",
         "SORT BY:", "HeroSelect", "StageSelect"},
    };
    for (int shot = 0; const auto& [play, shown, scene, route] : cases) {
        game.Run(play);
        game.Wait(0.5);
        Shot(fmt::format("back_key_{}", ++shot));
        ExpectBackCloses(shown, scene);
        // The second press finds no popup and must leave the screen. For the SUGGESTED POWER case
        // the first press stays in StageSelect and the second leads to QV_GameModes_Pro, which
        // shows that one press never does both.
        game.Run("back");
        game.UntilScene(route, 3);
    }
}

TEST_F(BackKeyTest, TheTopmostGoesFirstAndAQuestionThatWantsAnAnswerHoldsTheKey) {
    game.Run("load HeroCollection \n wait 1.5 \n tap @GEARTab \n tap @GearTabSlot_Helmet");
    int cancels = 0;
    ConfirmPopup::Show({.title = "SURE?", .onCancel = [&] { ++cancels; }});
    game.Wait(0.2);
    // Back counts as a cancel here, and the item popup underneath must survive the same press.
    ExpectBackCloses("SURE?", "HeroCollection");
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(Sees("MATERIALS"));

    // Turning off cancelOnBackdrop also turns off the back key. Two presses are sent so that a
    // held key is shown neither to close this popup nor to fall through to MATERIALS on a repeat.
    ConfirmPopup::Show({.title = "ANSWER ME", .cancelOnBackdrop = false});
    game.Run("back \n wait 0.5 \n back \n wait 0.5");
    EXPECT_TRUE(Sees("ANSWER ME"));
    EXPECT_TRUE(Sees("MATERIALS"));
    game.Run("tap OK \n wait 0.3");
    ExpectBackCloses("MATERIALS", "HeroCollection");
}

TEST_F(BackKeyTest, AnOptionalUpdateIsPutOffAndARequiredOneHoldsTheKey) {
    const TitleConfig config{.minRequiredVersion = "2.0.0", .latestVersion = "2.1.0"};
    game.Run("load HeroCollection \n wait 1.5");
    SystemPopupController::ShowVersionUpdate(&config, false);
    ExpectBackCloses("LATER", "HeroCollection");
    // Closing by the back key must be remembered like a postponement, or the same optional version
    // would be offered again.
    EXPECT_FALSE(VersionUpdateService::ShouldOfferOptional(&config));

    SystemPopupController::ShowVersionUpdate(&config, true);
    game.Run("wait 0.3 \n back \n wait 1");
    EXPECT_TRUE(Sees("UPDATE REQUIRED"));
    EXPECT_EQ(Scenes::ActiveName(), "HeroCollection");
}

// Nothing beneath may close or leave without the connection: the popup stays, and says why.
TEST_F(BackKeyTest, TheLostConnectionStaysAndAnswersTheKey) {
    game.Run("load HeroCollection \n wait 1.5 \n tap @GEARTab \n tap @GearTabSlot_Helmet");
    SystemPopupController::ShowNetwork([] {});
    game.Run("wait 0.3 \n back \n wait 0.5");
    EXPECT_TRUE(SystemPopupController::IsNetworkVisible());
    EXPECT_TRUE(Sees("The game cannot go on until it reaches its servers"));
    EXPECT_EQ(Scenes::ActiveName(), "HeroCollection");
    // Once the network popup is hidden, MATERIALS is still open, so the earlier press was not
    // passed down to it.
    SystemPopupController::HideNetwork();
    game.Wait(0.2);
    EXPECT_TRUE(Sees("MATERIALS"));
}

}  // namespace
}  // namespace qv
