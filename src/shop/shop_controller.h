// The shop screen.
#pragma once

#include <memory>
#include <string_view>

#include "base/date_time.h"
#include "engine/scene/component.h"
#include "shop/trusted_chest_opener.h"

namespace qv {

struct PlayerProfile;
enum class ShopCategory;
struct ShopItemData;

class ShopController : public Component {
public:
    static bool HasClaimableDailyMarketGift(const PlayerProfile& profile);
    static bool IsDailyMarketRefreshReady(const PlayerProfile& profile);
    static TimeSpan MarketRefreshRemaining(const PlayerProfile& profile);
    static void RequestTabOnNextLoad(ShopCategory tab);

    // Plays the opening of a chest that was just bought; it is in the inventory until the player opens it.
    void TrySpawnChestPopup(const ShopItemData& item);
    Task<ChestDrops> OpenTrustedChest(const ItemData* chest, int priceGems);

    // The grants on the device. Saving is up to the caller.
    static void GrantReward(PlayerProfile& profile, const ShopItemData& item);
    static void GrantInventoryOrShardReward(PlayerProfile& profile, std::string_view key, int amount);

private:
    void RefreshHeader();

    std::shared_ptr<PendingChestOpen> _pendingChestOpen = std::make_shared<PendingChestOpen>();
};

}  // namespace qv
