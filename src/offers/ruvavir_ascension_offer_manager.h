// The one-time hero-ascension offer, which follows the welcome offer and keeps to the same kind of contract.
#pragma once

#include <string_view>

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

class RuvavirAscensionOfferManager {
public:
    static constexpr TimeSpan PromoWindow = TimeSpan::FromHours(72);
    static constexpr int RequiredLevel = 10;
    static constexpr int TargetStars = 4;

    static bool IsValidHeroChoice(std::string_view heroName);
    static bool UsesFixedHeroContract(const PlayerProfile& profile);
    // True once the welcome offer no longer stands in the way.
    static bool IsWelcomeResolved(const PlayerProfile& profile);
    static bool HasChoiceBelowTarget(const PlayerProfile& profile);
    static bool HasSelectableHeroChoice(const PlayerProfile& profile);
    static bool CanSelectHero(const PlayerProfile& profile, std::string_view heroName);
};

}  // namespace qv
