// The shop screen.
#pragma once

#include "base/date_time.h"

namespace qv {

struct PlayerProfile;
enum class ShopCategory;

class ShopController {
public:
    static bool HasClaimableDailyMarketGift(const PlayerProfile& profile);
    static bool IsDailyMarketRefreshReady(const PlayerProfile& profile);
    static TimeSpan MarketRefreshRemaining(const PlayerProfile& profile);
    static void RequestTabOnNextLoad(ShopCategory tab);
};

}  // namespace qv
