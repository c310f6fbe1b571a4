// A GameTest with a player signed in to a scripted backend, under the offline rules until GoOnline.
#pragma once

#include "core/profile/player_profile.h"
#include "support/builders.h"
#include "support/game_test.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"

namespace qv::test {

class SignedInGameTest : public GameTest {
protected:
    SignedInGameTest() {
        backend->offline = true;
        SignIn(backend, profile);
    }

    void GoOnline() { backend->offline = false; }

    void SwitchAccount(const std::string& playerId) {
        profile = MakeProfile();
        profile->playerId = backend->playerId = playerId;
        SignIn(backend, profile);
    }

    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::shared_ptr<PlayerProfile> profile = MakeProfile();
};

}  // namespace qv::test
