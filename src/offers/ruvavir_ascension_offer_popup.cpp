#include "offers/ruvavir_ascension_offer_popup.h"

#include "app/game_services.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/welcome_offer_popup.h"

namespace qv {

bool RuvavirAscensionOfferPopup::IsOpen() { return WelcomeOfferPopup::IsAscensionOpen(); }

// The shared popup in its ascension presentation, with the offer that the current player is owed; `item` is the
// caller's view of it and is not needed.
void RuvavirAscensionOfferPopup::Show(const Widget& parent, const ShopItemData*, Action onFinished,
                                      const std::string& source) {
    const auto player = GameServices::Player();
    const ShopItemData* offer = player ? RuvavirAscensionOfferManager::LoadOfferForProfile(*player) : nullptr;
    WelcomeOfferPopup::ShowAscension(parent, offer, std::move(onFinished), source);
}

}  // namespace qv
