// The shop's ways as a player takes them, shared by the offline and the online journeys.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/collections.h"
#include "base/format.h"
#include "core/profile/player_profile.h"
#include "drive/driver.h"
#include "shop/rules/daily_market_rules.h"

namespace qv::test::ShopRoad {

// The catalogue's chests with their prices in gems.
inline const std::pair<const char*, int> kChests[] = {
    {"Wooden Chest", 90}, {"Silver Chest", 450}, {"Golden Chest", 900}, {"Epic Chest", 2000}};

// From the Chests tab: a chest's card, its preview's BUY, the opening, and the loot tapped away. The card and BUY both
// group the price's thousands.
inline void BuyAndOpenChest(Driver& game, int price) {
    game.Tap(Grouped(price));
    game.Wait(1.5);
    game.Run(fmt::format("tap \"BUY  {}\" \n wait 3 \n tap OPEN \n until-text \"TAP TO CONTINUE\" 10", Grouped(price)));
    game.Run("tap \"TAP TO CONTINUE\" \n wait 1");
}

// A material on today's board whose price no other card shows, so that a tap on the price buys it. Hero shards are
// left out: enough of them turn into the hero, so their count says nothing of what was paid.
inline MarketOffer MaterialOffer(const std::vector<MarketOffer>& board) {
    for (const MarketOffer& offer : board) {
        const auto samePrice = [&](const MarketOffer& other) { return other.priceGems == offer.priceGems; };
        if (!offer.freeGift && !offer.IsHeroShards() && std::ranges::count_if(board, samePrice) == 1) return offer;
    }
    return {};
}

// From the Market tab: the cards run past the screen's right edge, and the board is dealt anew for every account, so
// the offer's card may be out of sight. The player swipes the cards along until its price shows as a text of its own
// (a bare "50" is also part of "REFRESH 50" and of "150"), and taps it.
inline void BuyMarketOffer(Driver& game, const MarketOffer& offer) {
    constexpr int kSwipes = 6;
    constexpr float kSwipe = 600;  // some card and a half
    const std::string price = fmt::format("{}", offer.priceGems);
    for (int swipe = 0; !Contains(game.Texts(), price); ++swipe) {
        if (swipe == kSwipes) throw DriverError(fmt::format("no card of the market shows the price {}", price));
        game.Drag("@CardScroll", {-kSwipe, 0});
    }
    game.Tap(price);
}

// What a market offer of a material puts in the purse.
inline int64_t Held(const PlayerProfile& player, const MarketOffer& offer) {
    return player.GetItemCount(offer.rewardItemKey);
}

}  // namespace qv::test::ShopRoad
