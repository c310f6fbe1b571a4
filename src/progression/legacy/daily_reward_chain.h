// The older daily reward scheme, which only the offline game decides: a chain of seven rewards that grows by one for
// each consecutive UTC date with a claim, and the fixed login bonus of each date. No route opens them.
#pragma once

#include <optional>
#include <string>

namespace qv {
struct PlayerProfile;
}

namespace qv::legacy {

class DailyRewardManager {
public:
    static constexpr int CHAIN_LENGTH = 7;
    static constexpr const char* PREF_LAST_CLAIM = "daily_last_claim_utc";
    static constexpr const char* PREF_CLAIM_COUNT = "daily_claim_count";

    struct DailyReward {
        int day = 1;
        int gold = 0;
        int gems = 0;
        std::string itemName;
        int itemCount = 0;
        std::string iconType;
        bool isHighlight = false;
    };

    static DailyReward GetReward(int day);
    static bool CanClaimToday(const PlayerProfile* profile);
    static int GetCurrentChainDay(const PlayerProfile* profile);
    static std::string GetEffectiveLastClaim(const PlayerProfile* profile);
    static int GetEffectiveClaimCount(const PlayerProfile* profile);
    // What was granted: the day's record with its item count cut to what the player got. Nothing when no claim is
    // possible or the backend is the server's.
    static std::optional<DailyReward> ClaimToday(PlayerProfile* profile);
    static void SyncPrefsFromProfile(const PlayerProfile* profile);
};

}  // namespace qv::legacy
