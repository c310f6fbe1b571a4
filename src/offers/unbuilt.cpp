#include "offers/main_menu_event_hub.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/welcome_offer_popup.h"

namespace qv {

void WelcomeOfferPopup::Show(const Widget&, const ShopItemData*, Action, const std::string&) {}
void RuvavirAscensionOfferPopup::Show(const Widget&, const ShopItemData*, Action, const std::string&) {}

void MainMenuEventHub::Ensure(const Widget&) {}

}  // namespace qv
