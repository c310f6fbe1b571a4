// The player's profile as the store keeps it: its record JSON, read into a PlayerProfile and written back.
#pragma once

#include <optional>
#include <string>

#include "base/date_time.h"
#include "core/profile/player_profile.h"
#include "service/store/store.h"

namespace qv::service {

// A stored profile read outside the player's lock, from what was committed then, and parsed, or copied when this
// service last read or wrote that very text (`ProfileCache`).
struct ParsedProfile {
    std::string recordJson;
    PlayerProfile profile;
};

// Nothing when the player has no profile yet or it cannot be read; the locked load then decides.
std::optional<ParsedProfile> ParseStoredProfile(Store& store, const std::string& playerId);
std::optional<ParsedProfile> ParseStoredProfile(Transaction& tx, const std::string& playerId);

// The stored profile, or a new one when the player has none; `stored` receives the record as it was (empty when new).
// A profile parsed ahead is taken only when the stored text is still exactly the text it was parsed from, so that the
// lock is held for no parsing in the usual case. Throws StoreError for a stored profile that cannot be read.
PlayerProfile LoadProfileOrNew(Transaction& tx, const std::string& playerId, DateTime now, ProfileRecord& stored,
                               std::optional<ParsedProfile> ahead = std::nullopt);
// Writes the profile when it differs from `stored`, and answers the text written. Its `progressionRevision` never
// falls below the stored one.
std::optional<std::string> SaveProfileIfChanged(Transaction& tx, const std::string& playerId, PlayerProfile& profile,
                                                const ProfileRecord& stored);
// Once the write of `recordJson` (when there was one) has committed: the next call copies the profile instead of
// parsing that text.
void KeepWrittenProfile(const std::string& playerId, std::optional<std::string> recordJson,
                        const PlayerProfile& profile);

}  // namespace qv::service
