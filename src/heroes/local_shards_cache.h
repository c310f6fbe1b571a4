// A copy of the player's hero shards in the preference store, from which an incomplete server save can be made good.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;

class LocalShardsCache {
public:
    static constexpr const char* PREF_KEY = "local_hero_shards_v1";

    static std::string KeyFor(const PlayerProfile& profile);
    static void SaveToPrefs(const PlayerProfile& profile);
    // Only ever raises a count.
    static void MergeIntoProfile(PlayerProfile& profile);
};

}  // namespace qv
