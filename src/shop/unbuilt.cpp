/*
 * Gives these members empty bodies: the requests change nothing, both market checks answer false,
 * and the time left is a default TimeSpan.
 */
#include "shop/gem_pass_screen.h"
#include "shop/shop_controller.h"

namespace qv {

void ShopController::RequestTabOnNextLoad(ShopCategory) {}
void ShopController::RefreshHeader() {}

bool ShopController::HasClaimableDailyMarketGift(const PlayerProfile&) { return false; }
bool ShopController::IsDailyMarketRefreshReady(const PlayerProfile&) { return false; }
TimeSpan ShopController::MarketRefreshRemaining(const PlayerProfile&) { return {}; }

void GemPassScreen::MockDailyTick(PlayerProfile&) {}

}  // namespace qv
