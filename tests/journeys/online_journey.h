// A journey against a service that the test starts. The player's account is made by a first launch and then prepared
// in the service's own store while the service is stopped.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/profile/player_profile.h"
#include "support/dropping_relay.h"
#include "support/game_test.h"
#include "support/service_process.h"
#include "support/temp_folder.h"

namespace qv::test {

class OnlineJourney : public GameTest {
protected:
    OnlineJourney() = default;
    // With a service that keeps the game's virtual time, as the game shows it in a file after each second.
    struct KeepingGameTime {};
    explicit OnlineJourney(KeepingGameTime);
    // With a service started with these options too.
    explicit OnlineJourney(std::vector<std::string> serviceArguments);
    // Virtual seconds pass many to a real one, which the service's per-account rate limit counts in, so a journey's
    // service keeps none: a few launches on one account would otherwise be refused as too many calls.
    static std::vector<std::string> WithoutAccountRate(std::vector<std::string> arguments);

    // The next launch plays against the service where it listens now.
    void PlayOnline();
    // The same, through a relay that may drop a call.
    void PlayOnlineThrough(const DroppingRelay& relay);
    std::string PlayerId() const;
    // A new account on the service, signed in by a launch that reaches the first battle; `prepare` then changes its
    // stored profile, and the service starts again.
    void MakeAccountOnTheService(const std::function<void(PlayerProfile&)>& prepare);
    // Both with the service stopped.
    PlayerProfile StoredProfile();
    void ChangeStoredProfile(const std::function<void(PlayerProfile&)>& change);
    static PlayerProfile& Player();
    void TapAndWait(const std::string& target, double seconds = 1);
    // From a launch to the menu, once it has loaded.
    void ToTheMenu();

    // The service reads its time there: `ShowTheServiceTheTime` writes it, and a launch after PlayOnline keeps it.
    void ShowTheServiceTheTime(DateTime now) const;

    TempFolder serviceFolder;
    TempFolder clockFolder;
    bool keepsGameTime = false;
    ServiceProcess service{{serviceFolder.Path(), "", WithoutAccountRate({})}};

private:
    void PlayOnlineAt(const std::string& url);
};

}  // namespace qv::test
