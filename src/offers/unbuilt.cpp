/*
 * Supplies popup entry points that never open anything: IsOpen answers false, and Show returns at
 * once without calling its action.
 */
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/welcome_offer_popup.h"

namespace qv {

bool WelcomeOfferPopup::IsOpen() { return false; }
bool RuvavirAscensionOfferPopup::IsOpen() { return false; }
void WelcomeOfferPopup::Show(const Widget&, const ShopItemData*, Action, const std::string&) {}
void RuvavirAscensionOfferPopup::Show(const Widget&, const ShopItemData*, Action, const std::string&) {}

}  // namespace qv
