// A player signed in to a scripted backend, under the offline rules until GoOnline, over any fixture:
// `SignedInTest` (support/signed_in_test.h) for rules, `SignedInGameTest` (support/signed_in_game_test.h) for screens.
#pragma once

#include <memory>
#include <string>

#include "core/profile/player_profile.h"
#include "support/builders.h"
#include "support/scripted_backend.h"
#include "support/test_account.h"

namespace qv::test {

template <class Fixture>
class SignedIn : public Fixture {
protected:
    SignedIn() {
        backend->offline = true;
        SignIn(backend, profile);
    }

    void GoOnline() { backend->offline = false; }
    int Saves() { return backend->On(&IBackendService::SavePlayerProfile).Calls(); }

    void SwitchAccount(const std::string& playerId) {
        profile = MakeProfile();
        profile->playerId = backend->playerId = playerId;
        SignIn(backend, profile);
    }

    std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
    std::shared_ptr<PlayerProfile> profile = MakeProfile();
};

}  // namespace qv::test
