// A player who has finished the tutorial, for the main menu's tests.
#pragma once

#include "app/global_escape_handler.h"
#include "support/signed_in_game_test.h"
#include "tutorial/tutorial_popup.h"

namespace qv::test {

class MenuTest : public SignedInGameTest {
protected:
    MenuTest() {
        TutorialPopup::AutoBootstrap();
        profile->ownedHeroes = MakeProfile({"Archer_01"})->ownedHeroes;
        profile->tutorialComplete = true;
        profile->tutorialStep = 100;
        GlobalEscapeHandler::EnsureInstance("GlobalEscapeHandler");
    }

    void OpenMenu(double seconds = 1) {
        game.Load("MainMenu");
        game.Wait(seconds);
    }

    // And waits for what the tap opens to be laid out.
    void Press(const std::string& target) {
        game.Tap(target);
        game.Wait(0.4);
    }
};

}  // namespace qv::test
