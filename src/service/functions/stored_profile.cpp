/*
 * Turns stored profile text into a profile and back, writing only when the text has changed. A
 * profile can be parsed before the player's lock is taken; LoadProfileOrNew then uses that parse
 * only if the stored text is still the same. KeepWrittenProfile belongs after the commit, so that
 * a rolled-back profile does not reach the shared cache.
 */
#include "service/functions/stored_profile.h"

#include "base/record.h"
#include "service/functions/new_profile.h"
#include "service/functions/profile_cache.h"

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
    std::optional<PlayerProfile> profile = ProfileCache::Shared().Find(playerId, record->recordJson);
    if (!profile) {
        profile = Parse(record->recordJson, nullptr);
        // Unreadable text looks like a missing profile here; LoadProfileOrNew is the one that
        // reports it.
        if (!profile) return std::nullopt;
        ProfileCache::Shared().Keep(playerId, record->recordJson, *profile);
    }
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
    // Throws rather than starting a new profile, which would be saved over the player's progress.
    if (!profile) throw StoreError("the stored profile of " + playerId + " cannot be read: " + error);
    return std::move(*profile);
}

std::optional<std::string> SaveProfileIfChanged(Transaction& tx, const std::string& playerId, PlayerProfile& profile,
                                                const ProfileRecord& stored) {
    // Keeps the revision from falling: with 7 in the profile and 9 stored, 9 is written. Done
    // before the text is made, so both carry the same number.
    profile.progressionRevision = std::max(profile.progressionRevision, stored.progressionRevision);
    std::string json = ToJsonText(profile);
    if (json == stored.recordJson) return std::nullopt;
    tx.SaveProfile(playerId, {profile.progressionRevision, json});
    return json;
}

void KeepWrittenProfile(const std::string& playerId, std::optional<std::string> recordJson,
                        const PlayerProfile& profile) {
    if (recordJson) ProfileCache::Shared().Keep(playerId, std::move(*recordJson), profile);
}

}  // namespace qv::service
