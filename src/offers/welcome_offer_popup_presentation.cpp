// What the popup's presentation decides: the offer's manager, its hero, its star floor and which heroes the player
// may choose. Every answer is read afresh from the player, so that it follows a purchase or a claim at once.
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "offers/rules/offer_popup_texts.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"

namespace qv {

using Welcome = WelcomeOfferManager;
using Ascension = RuvavirAscensionOfferManager;

// Answers the popup's questions about its offer by passing each one to the manager that
// IsAscension() picks, so the layout need not know which manager it is dealing with.
// UsesLegacySelector is the central switch: the default hero, the presentation mode and the shard
// answers follow from it. A missing profile mostly yields false, an empty text or an empty list,
// which lets the popup ask before a player is loaded.
std::shared_ptr<PlayerProfile> WelcomeOfferPopup::Player() const { return GameServices::Player(); }

std::string WelcomeOfferPopup::OfferId() const { return _item ? _item->itemId : "welcome_offer"; }

bool WelcomeOfferPopup::HasPendingHeroChoice(const PlayerProfile* profile) const {
    if (!profile) return false;
    return IsAscension() ? Ascension::HasPendingHeroChoice(*profile) : Welcome::HasPendingHeroChoice(*profile);
}

// A pending choice forces the selector for both offers, as the player still has to name a hero.
// Otherwise the welcome offer has a fixed hero, and the ascension offer has one only if the
// player's contract says so; with no player it shows the selector.
bool WelcomeOfferPopup::UsesLegacySelector() const {
    const std::shared_ptr<PlayerProfile> player = Player();
    if (HasPendingHeroChoice(player.get())) return true;
    return IsAscension() && !(player && Ascension::UsesFixedHeroContract(*player));
}

int WelcomeOfferPopup::TargetStars() const {
    return IsAscension() ? Ascension::TargetStars : Welcome::FixedHeroTargetStars;
}

std::string WelcomeOfferPopup::TargetStarText() const { return OfferPopupTexts::StarText(TargetStars()); }

std::string WelcomeOfferPopup::TargetStarHyphenText() const { return OfferPopupTexts::StarHyphenText(TargetStars()); }

int WelcomeOfferPopup::ChoiceShardAmount() const {
    return IsAscension() ? Ascension::HeroShardAmount : Welcome::LegacyHeroShardAmount;
}

// Only the ascension text follows TargetStars(): a floor of 3 would read
// "fixed_epic_tank_3star_floor_v1". The welcome text is a literal and has to be changed by hand.
std::string WelcomeOfferPopup::PresentationMode() const {
    if (UsesLegacySelector()) return "three_hero_selector";
    return IsAscension() ? "fixed_epic_tank_" + std::to_string(TargetStars()) + "star_floor_v1"
                         : "fixed_epic_tank_2star_v3";
}

// Empty for the ascension selector, so no hero is named there by default.
std::string WelcomeOfferPopup::DefaultHeroName() const {
    if (!UsesLegacySelector()) return "Vaelith";
    return IsAscension() ? "" : "Ruvavir";
}

std::vector<std::string> WelcomeOfferPopup::HeroChoices() const {
    const std::shared_ptr<PlayerProfile> player = Player();
    if (!player) return {};
    return IsAscension() ? Ascension::EffectiveHeroChoicesFor(*player) : Welcome::EffectiveHeroChoicesFor(*player);
}

std::string WelcomeOfferPopup::LockedHeroChoice(const PlayerProfile* profile) const {
    if (!profile) return "";
    return IsAscension() ? Ascension::LockedHeroChoice(*profile) : Welcome::LockedHeroChoice(*profile);
}

bool WelcomeOfferPopup::ShouldShowInMainMenu(const PlayerProfile& profile) const {
    return IsAscension() ? Ascension::ShouldShowInMainMenu(profile) : Welcome::ShouldShowInMainMenu(profile);
}

bool WelcomeOfferPopup::OwnsHeroChoice(const PlayerProfile* profile, const std::string& hero) const {
    if (!profile || IsBlank(hero)) return false;
    return IsAscension() ? profile->OwnsHero(hero) : Welcome::OwnsChoice(*profile, hero);
}

bool WelcomeOfferPopup::IsChoiceSelectable(const PlayerProfile* profile, const std::string& hero) const {
    if (!profile || IsBlank(hero)) return false;
    const std::string locked = LockedHeroChoice(profile);
    // A locked choice settles the matter: that hero alone is selectable, compared without regard
    // to case, and the managers' other rules are not asked.
    if (!IsBlank(locked)) return EqualsIgnoreCase(locked, hero);
    if (IsAscension() ? Ascension::CanSelectHero(*profile, hero) : Welcome::CanSelectHero(*profile, hero)) return true;
    // A player who owns every welcome hero still takes shards of one of them.
    return !IsAscension() && !Welcome::HasUnownedHeroChoice(*profile) && Welcome::OwnsChoice(*profile, hero);
}

// Only the selector gives shards. In the ascension offer each selectable hero does; in the welcome
// offer one must own all the choices. With two of three owned, the answer is false even for those
// two.
bool WelcomeOfferPopup::IsShardReward(const PlayerProfile* profile, const std::string& hero) const {
    if (!profile || !UsesLegacySelector()) return false;
    if (IsAscension()) return IsChoiceSelectable(profile, hero);
    return !Welcome::HasUnownedHeroChoice(*profile) && Welcome::OwnsChoice(*profile, hero);
}

bool WelcomeOfferPopup::HasSelectableHeroChoice(const PlayerProfile* profile) const {
    if (!profile) return false;
    if (IsAscension()) return Ascension::HasSelectableHeroChoice(*profile);
    return Welcome::HasUnownedHeroChoice(*profile) || !Welcome::EffectiveHeroChoicesFor(*profile).empty();
}

// Counts the cards on display and not the manager's list, so it is 0 until the cards hold heroes.
int WelcomeOfferPopup::SelectableChoiceCount(const PlayerProfile* profile) const {
    int count = 0;
    for (const HeroChoiceView& view : _choiceViews)
        if (view.Hero && IsChoiceSelectable(profile, view.Hero->heroName)) ++count;
    return count;
}

// In the welcome offer the selector appears only while a choice is pending, so this allows a
// change between paying and locking a hero, provided at least two cards can be chosen.
bool WelcomeOfferPopup::CanChangeHero(const PlayerProfile* profile) const {
    return !IsAscension() && UsesLegacySelector() && profile && IsBlank(Welcome::LockedHeroChoice(*profile)) &&
           SelectableChoiceCount(profile) > 1;
}

// The epic skin is tested first because its offer raises a star floor and grants no shards. In the
// ascension offer the hero's name plays no part in the amount.
int WelcomeOfferPopup::ShardsGranted(const PlayerProfile* profile, const std::string& hero) const {
    if (UsesEpicSkin()) return 0;
    if (IsAscension()) return ChoiceShardAmount();
    return IsShardReward(profile, hero) ? Welcome::LegacyHeroShardAmount : 0;
}

}  // namespace qv
