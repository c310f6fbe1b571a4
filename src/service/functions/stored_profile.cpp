#include "service/functions/stored_profile.h"

#include "base/record.h"
#include "service/functions/new_profile.h"

namespace qv::service {

namespace {

std::optional<PlayerProfile> Parse(const std::string& recordJson, std::string* error) {
    return FromJson<PlayerProfile>(Json::Parse(recordJson).value_or(Json()), error);
}

}  // namespace

std::optional<ParsedProfile> ParseStoredProfile(Store& store, const std::string& playerId) {
    return ParseStoredProfile(*store.BeginRead(), playerId);
}

std::optional<ParsedProfile> ParseStoredProfile(Transaction& tx, const std::string& playerId) {
    std::optional<ProfileRecord> record = tx.LoadProfile(playerId);
    if (!record) return std::nullopt;
    std::optional<PlayerProfile> profile = Parse(record->recordJson, nullptr);
    if (!profile) return std::nullopt;
    return ParsedProfile{std::move(record->recordJson), std::move(*profile)};
}

PlayerProfile LoadProfileOrNew(Transaction& tx, const std::string& playerId, DateTime now, ProfileRecord& stored,
                               std::optional<ParsedProfile> ahead) {
    std::optional<ProfileRecord> record = tx.LoadProfile(playerId);
    if (!record) return NewServerProfile(playerId, now);
    stored = *record;
    if (ahead && ahead->recordJson == record->recordJson) return std::move(ahead->profile);
    std::string error;
    std::optional<PlayerProfile> profile = Parse(record->recordJson, &error);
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
