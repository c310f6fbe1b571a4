// What the profile's rules did that the game around them shows or reports. The rules raise these; the screens and
// analytics listen, so that a rule runs the same with neither (the service, a test of the rules alone).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/event.h"

namespace qv {

struct PlayerProfile;

namespace ProfileEvents {

// The profile's hero shards changed.
Event<const PlayerProfile&>& ShardsChanged();

// A hero joined the roster and waits to be celebrated; the name is the one the player sees.
Event<std::string_view>& HeroToAnnounce();

// heroName, rarity, source
Event<std::string_view, std::string_view, std::string_view>& HeroUnlocked();
// heroName, previousStars, newStars, shardsSpent, source
Event<std::string_view, int, int, int, std::string_view>& HeroStarredUp();
// currency, amount, source, balanceAfter
Event<std::string_view, int64_t, std::string_view, int64_t>& CurrencyEarned();
// itemKey, amount, source
Event<std::string_view, int, std::string_view>& ItemEarned();
// A hero's upgrade that the device's own events score: profile, action ("talent_upgrade", ...), gold spent, levels
Event<const PlayerProfile&, std::string_view, int64_t, int>& HeroUpgraded();

}  // namespace ProfileEvents
}  // namespace qv
