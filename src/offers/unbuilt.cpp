#include "offers/main_menu_event_hub.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"

namespace qv {

bool WelcomeOfferManager::HasPendingHeroChoice(const PlayerProfile&) { return false; }
bool WelcomeOfferManager::ShouldTrigger(const PlayerProfile&) { return false; }
Task<bool> WelcomeOfferManager::EnsureStartedAsync(std::shared_ptr<PlayerProfile>) { return FromResult(false); }
const ShopItemData* WelcomeOfferManager::LoadOffer() { return nullptr; }
const ShopItemData* WelcomeOfferManager::LoadOfferForProfile(const PlayerProfile&) { return nullptr; }
bool WelcomeOfferManager::ShouldShowInMainMenu(const PlayerProfile&) { return false; }

Event<>& WelcomeOfferManager::HeroChoiceResolved() {
    static Event<> event;
    return event;
}

bool RuvavirAscensionOfferManager::HasPendingHeroChoice(const PlayerProfile&) { return false; }
bool RuvavirAscensionOfferManager::ShouldTrigger(const PlayerProfile&) { return false; }
bool RuvavirAscensionOfferManager::ShouldShowInStore(const PlayerProfile&) { return false; }
Task<bool> RuvavirAscensionOfferManager::EnsureStartedAsync(std::shared_ptr<PlayerProfile>) {
    return FromResult(false);
}
const ShopItemData* RuvavirAscensionOfferManager::LoadOffer() { return nullptr; }
const ShopItemData* RuvavirAscensionOfferManager::LoadOfferForProfile(const PlayerProfile&) { return nullptr; }
bool RuvavirAscensionOfferManager::CanAutoPresent(const PlayerProfile&) { return false; }
void RuvavirAscensionOfferManager::MarkAutoPresented(const PlayerProfile&) {}

void WelcomeOfferPopup::Show(const Widget&, const ShopItemData*, Action, const std::string&) {}
void RuvavirAscensionOfferPopup::Show(const Widget&, const ShopItemData*, Action, const std::string&) {}

void MainMenuEventHub::Ensure(const Widget&) {}

}  // namespace qv
