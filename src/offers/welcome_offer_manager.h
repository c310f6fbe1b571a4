// The one-time welcome offer. Today's contracts sell a fixed hero; the oldest let the buyer choose one of three.
#pragma once

#include <array>
#include <string_view>

#include "base/date_time.h"
#include "engine/async/task.h"

namespace qv {

struct PlayerProfile;
struct ShopItemData;

class WelcomeOfferManager {
public:
    static constexpr const char* kProductId = "com.quorvane.welcome";
    static constexpr TimeSpan PromoWindow = TimeSpan::FromHours(48);
    static constexpr int kCurrentContractVersion = 3;
    static constexpr const char* kFixedHero = "Vaelith";
    static constexpr std::array<std::string_view, 3> LegacyHeroChoices = {"Divov", "Ruvo", "Ruvavir"};

    static bool IsValidHeroChoice(std::string_view heroName);
    static bool IsFixedHero(std::string_view heroName);
    // Judged by the server's clock, so never true before that is known.
    static bool HasExpiredCurrentOffer(const PlayerProfile& profile);
    static bool IsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile);

    static bool HasPendingHeroChoice(const PlayerProfile& profile);
    static bool ShouldTrigger(const PlayerProfile& profile);
    static Task<bool> EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile);
    static const ShopItemData* LoadOffer();
    static const ShopItemData* LoadOfferForProfile(const PlayerProfile& profile);
    static bool ShouldShowInMainMenu(const PlayerProfile& profile);
    static Event<>& HeroChoiceResolved();
};

}  // namespace qv
