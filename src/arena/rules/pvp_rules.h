// The arena's rules of a match for one player: the rating change, the daily attacks and team power. The device applies
// them offline; the service applies the same ones to every player.
#pragma once

#include <string_view>

#include "base/date_time.h"
#include "core/records/arena_records.h"

namespace qv {

struct HeroData;
struct PlayerProfile;

class PvPRules {
public:
    static constexpr int STARTING_RATING = 1000;
    static constexpr int MAX_DAILY_ATTACKS = 5;
    static constexpr int RATING_K_FACTOR = 32;

    // A new UTC day restores the attacks, and the refills of attacks that may be bought. True when it did; the caller
    // saves.
    static bool ResetDailyAttacksIfNewDay(PlayerProfile& profile, DateTime utcNow);
    static int RatingDelta(int rating, int opponentRating, bool won);

    static int ComputePlayerDefensePower(const PlayerProfile& profile);
    static int ComputeHeroPower(const HeroData* hero, int level, int stars, const HeroGearBonusSnapshot& gear = {});
    // Equipped gear and talents together.
    static HeroGearBonusSnapshot BuildGearBonusSnapshot(const PlayerProfile& profile, std::string_view heroId);
};

}  // namespace qv
