// The offline account's profile in the preference store, written once a save. The save's second copy falls back on
// it, as does the last good copy that earlier versions wrote beside it.
#pragma once

#include <memory>
#include <string>

#include "backend/offline/local_mock_backend.h"

namespace qv {

class LocalProfileStore {
public:
    struct Loaded {
        std::shared_ptr<PlayerProfile> profile;  // never null
        ProfileRecovery recovery = ProfileRecovery::None;
    };

    // Makes and saves a new profile for this player when there is none to be read. For a player that the device held
    // before, that is a loss, and the player is told.
    static Loaded Load(const std::string& playerId, bool knownPlayer = false);
    // The id in the stored profile, or in the copy that its load falls back on; empty when none can be read.
    static std::string StoredPlayerId();
    // False when it did not reach the disk.
    static bool Save(const PlayerProfile& profile);
    // Saves through the running game's backend, if it has one.
    static void SaveThroughBackend(const std::shared_ptr<PlayerProfile>& profile);
};

}  // namespace qv
