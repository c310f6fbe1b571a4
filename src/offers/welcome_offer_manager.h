// The one-time welcome offer. Today's contracts sell a fixed hero; the oldest let the buyer choose one of three.
#pragma once

#include <array>
#include <string_view>

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;

class WelcomeOfferManager {
public:
    static constexpr TimeSpan PromoWindow = TimeSpan::FromHours(48);
    static constexpr int kCurrentContractVersion = 3;
    static constexpr const char* kFixedHero = "Vaelith";
    static constexpr std::array<std::string_view, 3> LegacyHeroChoices = {"Divov", "Ruvo", "Ruvavir"};

    static bool IsValidHeroChoice(std::string_view heroName);
    static bool IsFixedHero(std::string_view heroName);
    // Judged by the server's clock, so never true before that is known.
    static bool HasExpiredCurrentOffer(const PlayerProfile& profile);
    static bool IsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile);
};

}  // namespace qv
