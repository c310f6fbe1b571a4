// The player's profile as the store keeps it: its record JSON, read into a PlayerProfile and written back.
#pragma once

#include <string>

#include "base/date_time.h"
#include "core/profile/player_profile.h"
#include "service/store/store.h"

namespace qv::service {

// The stored profile, or a new one when the player has none; `stored` receives the record as it was (empty when new).
// Throws StoreError for a stored profile that cannot be read.
PlayerProfile LoadProfileOrNew(Transaction& tx, const std::string& playerId, DateTime now, ProfileRecord& stored);
// Writes the profile when it differs from `stored`. Its `progressionRevision` never falls below the stored one.
void SaveProfileIfChanged(Transaction& tx, const std::string& playerId, PlayerProfile& profile,
                          const ProfileRecord& stored);

}  // namespace qv::service
