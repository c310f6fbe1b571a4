// A signed-in player of level 12 on the offline backend, whose welcome offer is open, with a scripted store.
#pragma once

#include "backend/offline/local_mock_backend.h"
#include "base/clock.h"
#include "core/profile/player_profile.h"
#include "support/game_test.h"
#include "support/scripted_store.h"
#include "support/test_account.h"
#include "support/tracked_events.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_state.h"

namespace qv::test {

// The members are initialized before the constructor's body runs, so the store is installed and
// events are recorded before the sign-in. Tests change the shared profile directly.
class WelcomeOfferPopupTest : public GameTest {
protected:
    WelcomeOfferPopupTest() {
        Clock::SetVirtual({2026, 12, 28, 12});
        // The guest login comes before the load, which reads that account's profile. The tutorial
        // and level are then set before SignIn hands the profile over.
        backend->LoginAsGuest();
        profile = backend->LoadPlayerProfile().Result();
        profile->tutorialComplete = true;
        profile->tutorialStep = TutorialState::STEP_COMPLETE;
        profile->playerLevel = 12;
        SignIn(backend, profile);
        EnergyOnboarding::MarkIntroDone();
    }
    // Takes the scripted store out again, so that it does not stay installed for later tests.
    ~WelcomeOfferPopupTest() override { store->Uninstall(); }

    // Leaves the welcome popup open, with a wait after each tap for the next view.
    void OpenFromHub() {
        game.Load("MainMenu");
        game.Wait(1);
        game.Tap("@Hub_Offers");
        game.Wait(1);
        game.Tap("@WelcomeOfferRow");
        game.Wait(1);
    }
    static std::string BuyLabel() { return TextAt("WelcomeOfferPopup/SafeArea/Panel/Content/Buttons/BuyButton/Label"); }

    std::shared_ptr<LocalMockBackend> backend = std::make_shared<LocalMockBackend>();
    std::shared_ptr<PlayerProfile> profile;
    std::shared_ptr<ScriptedStore> store = ScriptedStore::Install();
    TrackedEvents events;
};

}  // namespace qv::test
