// The arena rules that the client applies itself: rating changes, the daily attacks and team power. With the offline
// backend they are the whole arena economy; with the server, which owns the counters, they only compute.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "arena/rules/pvp_rules.h"
#include "core/records/arena_records.h"

namespace qv {

struct HeroData;
struct PlayerProfile;

class PvPManager : public PvPRules {
public:
    // The lists run in parallel, one element for each defending hero.
    struct PvPOpponent {
        std::string opponentId;
        std::string displayName;
        int rating = 0;
        int teamPower = 0;
        std::vector<std::string> defenseHeroIds;
        std::vector<int> heroLevels;
        std::vector<int> heroStars;
        std::vector<HeroGearBonusSnapshot> gearBonuses;
        std::vector<HeroAbilityLevelSnapshot> abilityLevels;
    };

    // Offline only: a new UTC day restores the attacks. The caller saves.
    static void RefreshDailyAttacks(PlayerProfile& profile);
    static bool HasAttacksRemaining(PlayerProfile& profile);
    static int MaxDailyAttacksToday(const PlayerProfile* profile);

    // Answers the rating change. Offline it also books the battle and saves.
    static int ApplyMatchResult(const std::shared_ptr<PlayerProfile>& profile, int opponentRating, bool playerWon);

    // Offline only: a second copy of the counters in the preference store, which can only move the profile forward.
    static void SyncPvpStateToPrefs(const PlayerProfile& profile);
    static void MergePrefsIntoProfile(PlayerProfile& profile);
};

}  // namespace qv
