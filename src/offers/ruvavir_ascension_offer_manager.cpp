#include "offers/ruvavir_ascension_offer_manager.h"

#include "base/collections.h"
#include "core/profile/player_profile.h"
#include "offers/welcome_offer_manager.h"

namespace qv {
namespace {

using Offer = RuvavirAscensionOfferManager;

bool OffersOnlyFixedHero(const PlayerProfile& profile) {
    return Offer::UsesFixedHeroContract(profile) && !profile.ruvavirAscensionHeroChoicePending;
}

bool IsBelowTarget(const PlayerProfile& profile, std::string_view heroName) {
    return profile.GetHeroStars(heroName) < Offer::TargetStars;
}

}  // namespace

bool Offer::IsValidHeroChoice(std::string_view heroName) { return WelcomeOfferManager::IsValidHeroChoice(heroName); }

bool Offer::UsesFixedHeroContract(const PlayerProfile& profile) {
    return !profile.welcomeHeroChoicePending && WelcomeOfferManager::IsFixedHero(profile.welcomeHeroChoiceHeroId);
}

bool Offer::IsWelcomeResolved(const PlayerProfile& profile) {
    if (profile.welcomeHeroChoicePending) return false;
    if (WelcomeOfferManager::IsCurrentOfferPurchasedOrExpired(profile)) return true;
    const std::string& hero = profile.welcomeHeroChoiceHeroId;
    return profile.welcomeOfferPurchased &&
           (hero.empty() || WelcomeOfferManager::IsFixedHero(hero) || IsValidHeroChoice(hero));
}

bool Offer::HasChoiceBelowTarget(const PlayerProfile& profile) {
    if (OffersOnlyFixedHero(profile)) return IsBelowTarget(profile, WelcomeOfferManager::kFixedHero);
    return AnyOf(WelcomeOfferManager::LegacyHeroChoices,
                 [&](std::string_view hero) { return IsBelowTarget(profile, hero); });
}

bool Offer::HasSelectableHeroChoice(const PlayerProfile& profile) {
    return profile.ruvavirAscensionHeroChoicePending || HasChoiceBelowTarget(profile);
}

bool Offer::CanSelectHero(const PlayerProfile& profile, std::string_view heroName) {
    if (OffersOnlyFixedHero(profile)) {
        return WelcomeOfferManager::IsFixedHero(heroName) && IsBelowTarget(profile, heroName);
    }
    // A pack that is paid for must always have a hero to go to.
    const bool anyWillDo = profile.ruvavirAscensionHeroChoicePending && !HasChoiceBelowTarget(profile);
    return IsValidHeroChoice(heroName) && (anyWillDo || IsBelowTarget(profile, heroName));
}

}  // namespace qv
