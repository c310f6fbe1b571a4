#include "shop/chest_open_cinematic.h"
#include "shop/currency_purchase_fx.h"
#include "shop/shop_controller.h"

namespace qv {

void ChestOpenCinematic::PlayStarRewards(const Widget&, const Widget&, const std::vector<ChapterStarReward>&,
                                         Action onDone) {
    if (onDone) onDone();
}

void CurrencyPurchaseFX::PlayToBar(const Widget&, const Sprite&, bool, int, Ref<Text>, Action onDone) {
    if (onDone) onDone();
}

void CurrencyPurchaseFX::PlayEnergyToBar(const Widget&, const Sprite&, int, Ref<Text>, Action onDone) {
    if (onDone) onDone();
}

void ShopController::RequestTabOnNextLoad(ShopCategory) {}

bool ShopController::HasClaimableDailyMarketGift(const PlayerProfile&) { return false; }
bool ShopController::IsDailyMarketRefreshReady(const PlayerProfile&) { return false; }
TimeSpan ShopController::MarketRefreshRemaining(const PlayerProfile&) { return {}; }

}  // namespace qv
