/*
 * Keeps a per-player copy of hero shard counts in the preference store and uses it to fill gaps in
 * a loaded profile. A subscription made at static initialisation saves the copy whenever the
 * profile announces a shard change. Merging reads the same key and raises counts that fall short.
 */
#include "heroes/local_shards_cache.h"

#include "base/collections.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/profile/profile_events.h"
#include "platform/stored_record.h"

namespace qv {

namespace {

// The profile's rules, in core, only say that the shards changed; the copy is kept here.
[[maybe_unused]] const int kKeepsShardsCopy =
    ProfileEvents::ShardsChanged().Subscribe(kForever, &LocalShardsCache::SaveToPrefs);

// An unreadable copy yields an empty list, so the merge then leaves the profile as it is.
std::vector<HeroShardCount> ReadCache(const PlayerProfile& profile) {
    std::string error;
    auto cached = LoadStoredRecord<std::vector<HeroShardCount>>(LocalShardsCache::KeyFor(profile), &error);
    if (!error.empty()) Log::Warning("[LocalShardsCache] Ignored an unreadable cache: {}", error);
    return std::move(cached).value_or(std::vector<HeroShardCount>{});
}

}  // namespace

// Saving and merging must share this key. An empty player id gives "local_hero_shards_v1_anon".
std::string LocalShardsCache::KeyFor(const PlayerProfile& profile) {
    return fmt::format("{}_{}", PREF_KEY, OrElse(profile.playerId, "anon"));
}

void LocalShardsCache::SaveToPrefs(const PlayerProfile& profile) {
    Prefs::SetString(KeyFor(profile), ToJsonText(profile.heroShards));
    if (!Prefs::Save()) Log::Warning("[LocalShardsCache] Save failed: the preference store could not be written");
}

void LocalShardsCache::MergeIntoProfile(PlayerProfile& profile) {
    int64_t merged = 0;
    for (const HeroShardCount& cached : ReadCache(profile)) {
        // The dungeon's hero: once the server tracks the dungeon, its count alone holds.
        if (profile.trustedDungeonProgressWeek >= 0 && cached.heroId == "Vazada") continue;
        HeroShardCount* held = FindBy(profile.heroShards, &HeroShardCount::heroId, cached.heroId);
        // Widened to 64 bits so the subtraction cannot overflow. With 30 cached and 20 held, 10
        // are missing and the count becomes 30; with 40 held the entry is skipped.
        const int64_t missing = int64_t{cached.count} - (held ? held->count : 0);
        if (missing <= 0) continue;
        merged += missing;
        if (held) {
            held->count = cached.count;
        } else {
            profile.heroShards.push_back(cached);
        }
    }
    if (merged > 0) {
        Log::Info("[LocalShardsCache] Merged {} shards from local cache (PlayFab save was incomplete)", merged);
    }
}

}  // namespace qv
