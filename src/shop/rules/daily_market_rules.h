// The daily gem market: a board of eight gem-priced offers and one free gift, dealt from a seed that lives on the
// profile, renewed every 24 hours and rerolled for gems. The device and the service deal and sell with these rules,
// so a board is the same wherever it is dealt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/date_time.h"
#include "base/seeded_random.h"

namespace qv {

struct HeroData;
struct PlayerProfile;
enum class Rarity;

// One offer of the board, or its free gift, before it becomes a shop card or a server record.
struct MarketOffer {
    std::string itemId;  // "market_" + the offer id
    std::string displayName;
    int quantity = 0;
    int priceGems = 0;
    std::string rewardItemKey;        // a material, or the gift's key ("Gold" or an item)
    std::string rewardHeroShardName;  // hero shards
    std::string icon;
    float iconScale = 1;
    bool freeGift = false;
    bool soldOut = false;

    bool IsHeroShards() const { return !rewardHeroShardName.empty(); }
};

struct MarketGift {
    std::string key;
    int amount = 0;
};

class DailyMarket {
public:
    static constexpr const char* DailyMarketPrefsPrefix = "daily_gem_market_v1_";
    static constexpr const char* MarketFreeGiftItemId = "market_free_daily_gift";
    static constexpr const char* MarketGiftGoldKey = "Gold";
    static constexpr int ManualMarketRefreshCostGems = 50;
    static constexpr TimeSpan MarketRefreshInterval = TimeSpan::FromHours(24);
    static constexpr int kBoardSize = 8;
    static constexpr int kHeroOffers = 4;

    static int StableHash(std::string_view text);
    template <class T>
    static void Shuffle(std::vector<T>& list, SeededRandom& random) {
        for (int n = static_cast<int>(list.size()); n > 1;) {
            const int j = random.Next(n);
            --n;
            std::swap(list[n], list[j]);
        }
    }

    static std::string MarketPlayerKey(const PlayerProfile* profile);
    static std::string MarketDayKey(DateTime now);
    static std::string MarketStateKey(const PlayerProfile* profile, DateTime now);
    static std::string MarketFreeGiftCacheKey(const PlayerProfile* profile);
    static std::string BuildMarketPurchaseKey(const PlayerProfile* profile, std::string_view stateKey,
                                              std::string_view itemId);

    static std::string FriendlyItemName(std::string_view key);
    static int HeroShardMarketQuantity(Rarity rarity);
    static int HeroShardMarketPrice(Rarity rarity);
    static bool IsOfferedHero(const HeroData& hero);
    static MarketGift RollMarketResetGift(int seed);
    static std::string MarketGiftName(std::string_view key);
    static std::string MarketGiftValueText(std::string_view key, int amount);
    static std::string MarketGiftLabel(std::string_view key, int amount);

    static bool HasClaimableDailyMarketGift(const PlayerProfile* profile);
    // Opens a new market day when the old one ended, and rolls a missing gift; true when the profile changed.
    static bool EnsureDailyMarketState(PlayerProfile* profile, DateTime now, bool grantGift);
    static void ResetDailyMarket(PlayerProfile& profile, DateTime now, bool grantGift);
    static void PrepareMarketResetGift(PlayerProfile& profile, int seed);
    // A new board; the market day, its timer and its gift stay as they are.
    static void RerollDailyMarketOffersPreservingDailyState(PlayerProfile& profile, DateTime now);

    static TimeSpan MarketRefreshRemaining(const PlayerProfile* profile, DateTime now);
    static bool IsDailyMarketRefreshReady(const PlayerProfile* profile, DateTime now);
    static std::string FormatMarketRemaining(TimeSpan remaining);

    // The gift (when the profile has one) first, then the eight offers, in display order. `heroes` is the hero table.
    static std::vector<MarketOffer> BuildBoard(const PlayerProfile* profile, const std::vector<const HeroData*>& heroes,
                                               DateTime now);
    static std::vector<MarketOffer> BuildMaterialMarketOffers();
    static std::vector<MarketOffer> BuildHeroShardMarketOffers(const std::vector<const HeroData*>& heroes);
    static bool BuildMarketGiftOffer(const PlayerProfile* profile, MarketOffer& gift);
    // A hero's portrait for its shards, else the item's icon, the gold coins or a gem.
    static std::string OfferIcon(const MarketOffer& offer);
    static bool IsMarketOfferBought(const PlayerProfile& profile, const MarketOffer& offer);

    // The device's and the service's sale of one offer: "ok", "already_bought", "not_enough_gems" or "invalid_offer".
    static std::string BuyOffer(PlayerProfile& profile, const MarketOffer& offer);
    // "ok" or "already_claimed".
    static std::string ClaimGift(PlayerProfile& profile);
    // "ok" or "not_enough_gems".
    static std::string Refresh(PlayerProfile& profile, DateTime now);
    // Puts an offer's or a gift's reward into the profile.
    static void GrantOffer(PlayerProfile& profile, const MarketOffer& offer);
};

}  // namespace qv
