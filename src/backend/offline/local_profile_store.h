// The offline account's profile in the preference store, with a second copy to fall back on.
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

    // Makes and saves a new profile for this player when there is none to be read.
    static Loaded Load(const std::string& playerId);
    // The id in the stored profile, or in its second copy; empty when neither can be read.
    static std::string StoredPlayerId();
    // False when it did not reach the disk.
    static bool Save(const PlayerProfile& profile);
    // Saves through the running game's backend, if it has one.
    static void SaveThroughBackend(const std::shared_ptr<PlayerProfile>& profile);
};

}  // namespace qv
