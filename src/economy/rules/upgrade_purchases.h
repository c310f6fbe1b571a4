// The purchases of the upgrade queue as one rule each: a gear item's levels for gold and materials, a skill's or a
// leader ability's levels for gold and tomes, and a hero's levels for gold or its next star for shards. Each checks
// everything before it changes anything, so a refused purchase leaves the profile as it was. The device projects with
// them and the service confirms with them, so both charge the same.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/enums.h"

namespace qv {

struct PlayerProfile;

namespace UpgradePurchases {

struct Purchase {
    // Why nothing was bought: the server's code and the player's message. Both empty for a purchase.
    std::string errorCode;
    std::string errorMessage;
    int previousLevel = 0;
    int newLevel = 0;
    int goldSpent = 0;
    int tomesSpent = 0;
    std::map<std::string, int, std::less<>> materials;  // by item key, for gear
    int previousStars = 0;
    int newStars = 0;
    int shardsSpent = 0;

    bool Bought() const { return errorCode.empty(); }
};

// Up to the target level, which is capped at the top level.
Purchase BuyGearLevels(PlayerProfile& profile, std::string_view instanceId, int targetLevel);
Purchase BuySkillLevels(PlayerProfile& profile, std::string_view heroId, int skillIndex, ItemCategory tome,
                        int targetLevel);
Purchase BuyLeaderLevels(PlayerProfile& profile, std::string_view heroId, ItemCategory tome, int targetLevel);
// Up to the target, the player's level and the top level, whichever is lowest.
Purchase BuyHeroLevels(PlayerProfile& profile, std::string_view heroId, int targetLevel);
// The star after the hero's present one, paid in the shards kept under the hero's name.
Purchase BuyHeroStar(PlayerProfile& profile, std::string_view heroId, std::string_view heroName);

// A hero's level and stars as the purchases read them.
int HeroLevel(int level);
int HeroStars(int stars);

}  // namespace UpgradePurchases
}  // namespace qv
