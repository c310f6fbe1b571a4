// Makes sure that a player who has not yet won the first stage owns the starter hero, confirmed by the backend.
#pragma once

#include <memory>

#include "app/game_services.h"
#include "core/definitions/hero_database.h"

namespace qv {

class StarterBootstrap : public std::enable_shared_from_this<StarterBootstrap> {
public:
    static constexpr int StarterBootstrapWaitMs = 20'000;
    static constexpr int StarterReconcileReserveMs = 250;

    static bool NeedsCanonicalStarterRepair(const PlayerProfile& profile);
    static bool ProfileHasCanonicalStarter(const PlayerProfile& profile);
    static bool ProfileHasClearedFirstStage(const PlayerProfile& profile);
    // The fence holds, and the profile really is the signed-in player's.
    static bool IsStarterOwnerCurrent(const AccountFence& owner);

    // The registration outlives the wait; a second wait for the same owner joins it.
    Task<bool> WaitForStarterHeroAsync(AccountFence owner);

private:
    const std::string& StableStarterInstanceId(const std::string& ownerPlayerId);

    std::string _starterRequestOwnerPlayerId;
    std::string _starterRequestInstanceId;
    Task<bool> _starterBootstrapTask;
    AccountFence _starterBootstrapOwner;
};

}  // namespace qv
