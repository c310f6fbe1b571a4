// The one-time hero-ascension offer, which follows the welcome offer and keeps to the same kind of contract.
#pragma once

#include <string_view>

#include "base/date_time.h"
#include "engine/async/task.h"

namespace qv {

struct PlayerProfile;
struct ShopItemData;

class RuvavirAscensionOfferManager {
public:
    static constexpr const char* kProductId = "com.quorvane.ruvavir_ascension";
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

    static bool HasPendingHeroChoice(const PlayerProfile& profile);
    static bool ShouldTrigger(const PlayerProfile& profile);
    static bool ShouldShowInStore(const PlayerProfile& profile);
    static Task<bool> EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile);
    static const ShopItemData* LoadOffer();
    static const ShopItemData* LoadOfferForProfile(const PlayerProfile& profile);
    static bool CanAutoPresent(const PlayerProfile& profile);
    static void MarkAutoPresented(const PlayerProfile& profile);
};

}  // namespace qv
