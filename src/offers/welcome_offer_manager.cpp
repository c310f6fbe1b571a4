#include "offers/welcome_offer_manager.h"

#include "base/collections.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"

namespace qv {
namespace {

bool HasCurrentContract(const PlayerProfile& profile) {
    return profile.welcomeOfferContractVersion == WelcomeOfferManager::kCurrentContractVersion &&
           !profile.welcomeHeroChoicePending && WelcomeOfferManager::IsFixedHero(profile.welcomeHeroChoiceHeroId);
}

}  // namespace

bool WelcomeOfferManager::IsValidHeroChoice(std::string_view heroName) { return Contains(LegacyHeroChoices, heroName); }

bool WelcomeOfferManager::IsFixedHero(std::string_view heroName) { return heroName == kFixedHero; }

bool WelcomeOfferManager::HasExpiredCurrentOffer(const PlayerProfile& profile) {
    if (profile.welcomeOfferPurchased || !HasCurrentContract(profile)) return false;
    const auto start = DateTime::Parse(OrElse(profile.welcomeOfferV3StartUtc, profile.welcomeOfferStartUtc));
    const std::optional<DateTime> now = profile.TryGetTrustedServerUtc();
    return start && now && *now >= *start + PromoWindow;
}

bool WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(const PlayerProfile& profile) {
    return HasCurrentContract(profile) && (profile.welcomeOfferPurchased || HasExpiredCurrentOffer(profile));
}

}  // namespace qv
