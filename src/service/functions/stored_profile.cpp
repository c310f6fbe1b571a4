#include "service/functions/stored_profile.h"

#include "base/record.h"
#include "service/functions/new_profile.h"

namespace qv::service {

PlayerProfile LoadProfileOrNew(Transaction& tx, const std::string& playerId, DateTime now, ProfileRecord& stored) {
    std::optional<ProfileRecord> record = tx.LoadProfile(playerId);
    if (!record) return NewServerProfile(playerId, now);
    stored = *record;
    std::string error;
    std::optional<PlayerProfile> profile =
        FromJson<PlayerProfile>(Json::Parse(record->recordJson).value_or(Json()), &error);
    if (!profile) throw StoreError("the stored profile of " + playerId + " cannot be read: " + error);
    return std::move(*profile);
}

void SaveProfileIfChanged(Transaction& tx, const std::string& playerId, PlayerProfile& profile,
                          const ProfileRecord& stored) {
    profile.progressionRevision = std::max(profile.progressionRevision, stored.progressionRevision);
    std::string json = ToJsonText(profile);
    if (json == stored.recordJson) return;
    tx.SaveProfile(playerId, {profile.progressionRevision, std::move(json)});
}

}  // namespace qv::service
