/*
 * Deals a player's gem market from one stored seed and applies its sales to the profile.
 * EnsureDailyMarketState opens a day by storing a seed, a start time and, on request, a gift.
 * BuildBoard only reads the profile and repeats the same deal from that seed and the same hero
 * list, so no board is stored, just the ids already bought. BuyOffer, ClaimGift and Refresh change
 * the profile in place and return a result word; a refusal changes nothing.
 */
#include "shop/rules/daily_market_rules.h"

#include <algorithm>
#include <climits>

#include "base/enum.h"
#include "base/format.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/definitions/hero_database.h"
#include "core/definitions/item_database.h"
#include "core/enums.h"
#include "core/heroes/hero_shard_economy.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "shop/rules/shop_grants.h"
#include "shop/rules/shop_icon_registry.h"

namespace qv {
namespace {

// A sale moves the whole row: the price is charged once, in gems, for the full quantity, so 20
// UpgradeIronOre cost 50 gems together.
struct MaterialRow {
    ItemCategory category;
    int quantity;
    int price;
};

// The shuffle starts from this order, so moving, adding or removing a row changes the boards dealt
// from seeds already stored on profiles. The category's name also goes into the offer id, which
// the purchase lists keep.
constexpr MaterialRow kMaterials[] = {
    {ItemCategory::UpgradeIronOre, 20, 50},     {ItemCategory::UpgradeSteelIngot, 8, 64},
    {ItemCategory::UpgradeMythrilShard, 4, 72}, {ItemCategory::UpgradeStardust, 2, 90},
    {ItemCategory::SkillTomeUncommon, 1, 65},   {ItemCategory::SkillTomeRare, 1, 125},
    {ItemCategory::SkillTomeEpic, 1, 250},      {ItemCategory::SkillTomeLegendary, 1, 450},
    {ItemCategory::RelicShardUncommon, 5, 100}, {ItemCategory::RelicShardRare, 3, 105},
    {ItemCategory::RelicShardEpic, 2, 130},     {ItemCategory::RelicShardLegendary, 1, 160},
};

// Keeps the gift's random sequence apart from the board's, which starts from the bare seed;
// otherwise the gift roll and the first shuffle would draw on the same numbers.
constexpr int kGiftSeedMask = 0x4D41524B;  // "MARK"
constexpr const char* kHeroShardIcon = "icon/hero_shard";
constexpr const char* kGoldGiftIcon = "icon/coins";

// Falls back step by step so that the result is not blank: gold takes the registry's icon or else
// the coins, an item key takes its database icon, and a key that is no category, or an item
// without an icon, ends at the gem.
std::string GiftIcon(std::string_view key) {
    if (key == DailyMarket::MarketGiftGoldKey) {
        const ShopIconRegistry* icons = ShopIconRegistry::Load();
        return icons && !icons->goldIcon.empty() ? icons->goldIcon : kGoldGiftIcon;
    }
    if (const auto category = ParseEnum<ItemCategory>(key)) {
        if (const ItemData* item = ItemDatabase::GetItem(*category); item && !item->icon.empty()) return item->icon;
    }
    return "icon/gem";
}

// No value means that no start time is known; callers then treat the market day as over.
std::optional<DateTime> DayStart(const PlayerProfile& profile) {
    return profile.dailyMarketLastRefreshUtc.empty() ? std::nullopt
                                                     : DateTime::Parse(profile.dailyMarketLastRefreshUtc);
}

// Mixes in the old seed and a random number, so the result cannot be worked out again from the
// time and has to be stored. A hash of 0 becomes 1 because a seed of 0 stands for a profile
// without a market: EnsureDailyMarketState would open a new day at each call.
int NewSeed(const PlayerProfile& profile, DateTime now, std::string_view separator) {
    const std::string text = DailyMarket::MarketPlayerKey(&profile) + std::string(separator) +
                             std::to_string(now.Ticks()) + ":" + std::to_string(profile.dailyMarketSeed) + ":" +
                             std::to_string(Random::Range(1, INT32_MAX));
    const int hash = DailyMarket::StableHash(text);
    return hash == 0 ? 1 : hash;
}

MarketOffer NewOffer(std::string offerId, std::string displayName, int quantity, int price, std::string icon) {
    return {.itemId = "market_" + offerId,
            .displayName = std::move(displayName),
            .quantity = quantity,
            .priceGems = price,
            .icon = std::move(icon)};
}

}  // namespace

// Multiplies by 31 and adds each UTF-16 unit: "a" gives 23 * 31 + 97 = 810, and "ab" gives 810 *
// 31 + 98 = 25208. The sum is unsigned because long texts must wrap, which is undefined for signed
// integers; after the cast the result can be negative.
int DailyMarket::StableHash(std::string_view text) {
    uint32_t hash = 23;
    for (const char16_t unit : ToUtf16(text)) hash = hash * 31u + unit;
    return static_cast<int32_t>(hash);
}

// Works on whole code points, so a letter outside ASCII survives and any other character becomes
// one underscore: "ab-1" gives "ab_1".
std::string DailyMarket::MarketPlayerKey(const PlayerProfile* profile) {
    if (!profile || profile->playerId.empty()) return "local";
    std::string key;
    for (const char32_t c : DecodeUtf8(profile->playerId)) key += IsLetter(c) || IsDigit(c) ? EncodeUtf8({&c, 1}) : "_";
    return key;
}

std::string DailyMarket::MarketDayKey(DateTime now) { return now.Format("yyyyMMdd"); }

// Changes with each reset and paid reroll, since both store a new seed; a profile without a seed
// shares the key of the calendar day.
std::string DailyMarket::MarketStateKey(const PlayerProfile* profile, DateTime now) {
    if (profile && profile->dailyMarketSeed != 0) return std::to_string(profile->dailyMarketSeed);
    return MarketDayKey(now);
}

// Differs as soon as the gift's key, amount or claimed flag does: claiming 750 gold turns
// "Gold:750:0" into "Gold:750:1".
std::string DailyMarket::MarketFreeGiftCacheKey(const PlayerProfile* profile) {
    if (!profile) return "none";
    return profile->dailyMarketFreeRewardKey + ":" + std::to_string(profile->dailyMarketFreeRewardAmount) + ":" +
           (profile->dailyMarketFreeRewardClaimed ? "1" : "0");
}

// For no profile, state key "42" and the iron ore offer this gives
// "daily_gem_market_v1_local_42_market_material_UpgradeIronOre". The state key in the middle keeps
// purchases on one board from counting on the next.
std::string DailyMarket::BuildMarketPurchaseKey(const PlayerProfile* profile, std::string_view stateKey,
                                                std::string_view itemId) {
    return std::string(DailyMarketPrefsPrefix) + MarketPlayerKey(profile) + "_" + std::string(stateKey) + "_" +
           std::string(itemId);
}

// A key without a known name is returned unchanged, so the text is never missing.
std::string DailyMarket::FriendlyItemName(std::string_view key) {
    // The names that chests give, and the older forging material's.
    if (key == "UpgradeMaterial") return "Ethereal Gemstone";
    const char* name = ChestLootRoller::MaterialName(key);
    return name ? name : std::string(key);
}

// Pairs with HeroShardMarketPrice, so change both together: a common shard costs 120 / 6 = 20
// gems, a rare one 150 / 4 = 37.5 and an epic one 210 / 3 = 70.
int DailyMarket::HeroShardMarketQuantity(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return 6;
        case Rarity::Rare: return 4;
        case Rarity::Epic: return 3;
        default: return 5;
    }
}

int DailyMarket::HeroShardMarketPrice(Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return 120;
        case Rarity::Rare: return 150;
        case Rarity::Epic: return 210;
        default: return 125;
    }
}

// GrantShards refuses the heroes that HeroShardEconomy excludes, and BuyOffer takes the gems
// before it grants; an excluded hero on the board would therefore cost gems and give nothing.
bool DailyMarket::IsOfferedHero(const HeroData& hero) {
    return hero.rarity != Rarity::Legendary && !EqualsIgnoreCase(hero.heroName, "Zirezo") &&
           !EqualsIgnoreCase(hero.heroName, "Ignaris") &&
           !HeroShardEconomy::IsGenericAcquisitionExcluded(hero.heroName);
}

// The bounds are cumulative: 30% gold (500, 750 or 1000), 38% iron ore (8 to 16 in steps of 2),
// 16% steel ingots (2 to 4), 10% one skill tome and 6% relic shards (1 or 2). A roll of 70 passes
// 68 but not 84, so it gives ingots. The same seed gives the same gift as long as the kind is
// drawn before the amount.
MarketGift DailyMarket::RollMarketResetGift(int seed) {
    SeededRandom random(seed ^ kGiftSeedMask);
    const int roll = random.Next(100);
    if (roll < 30) return {MarketGiftGoldKey, 500 + 250 * random.Next(3)};
    if (roll < 68) return {"UpgradeIronOre", 8 + 2 * random.Next(5)};
    if (roll < 84) return {"UpgradeSteelIngot", 2 + random.Next(3)};
    if (roll < 94) return {"SkillTomeUncommon", 1};
    return {"RelicShardUncommon", 1 + random.Next(2)};
}

std::string DailyMarket::MarketGiftName(std::string_view key) {
    return key == MarketGiftGoldKey ? "Gold" : FriendlyItemName(key);
}

std::string DailyMarket::MarketGiftValueText(std::string_view key, int amount) {
    return MarketGiftName(key) + " x" + Grouped(amount);
}

std::string DailyMarket::MarketGiftLabel(std::string_view key, int amount) {
    return Grouped(amount) + " " + MarketGiftName(key);
}

bool DailyMarket::HasClaimableDailyMarketGift(const PlayerProfile* profile) {
    return profile && !profile->dailyMarketFreeRewardClaimed && !profile->dailyMarketFreeRewardKey.empty() &&
           profile->dailyMarketFreeRewardAmount >= 1;
}

bool DailyMarket::EnsureDailyMarketState(PlayerProfile* profile, DateTime now, bool grantGift) {
    if (!profile) return false;
    const std::optional<DateTime> start = DayStart(*profile);
    // A clock set back makes the elapsed time negative, which still counts as inside the day, so
    // the market is not reset.
    if (profile->dailyMarketSeed != 0 && start && (now - *start).ticks < MarketRefreshInterval.ticks) {
        // A claimed gift keeps its key, so an empty key means that none was rolled yet; testing
        // the key rather than the claimed flag prevents a second gift on the same day.
        if (!grantGift || !profile->dailyMarketFreeRewardKey.empty()) return false;
        PrepareMarketResetGift(*profile, profile->dailyMarketSeed);
        return true;
    }
    ResetDailyMarket(*profile, now, grantGift);
    return true;
}

void DailyMarket::ResetDailyMarket(PlayerProfile& profile, DateTime now, bool grantGift) {
    const int seed = NewSeed(profile, now, ":");
    profile.dailyMarketLastRefreshUtc = now.ToIso();
    profile.dailyMarketSeed = seed;
    profile.dailyMarketPurchasedOfferIds.clear();
    profile.dailyMarketFreeRewardKey.clear();
    profile.dailyMarketFreeRewardAmount = 0;
    // Reads as claimed while there is no gift; PrepareMarketResetGift clears the flag once it has
    // stored one.
    profile.dailyMarketFreeRewardClaimed = true;
    if (grantGift) PrepareMarketResetGift(profile, seed);
}

void DailyMarket::PrepareMarketResetGift(PlayerProfile& profile, int seed) {
    const MarketGift gift = RollMarketResetGift(seed);
    profile.dailyMarketFreeRewardKey = gift.key;
    profile.dailyMarketFreeRewardAmount = gift.amount;
    profile.dailyMarketFreeRewardClaimed = false;
}

// The purchase list has to be emptied along with the new seed: offer ids recur from board to
// board, so an old purchase would show the same material as sold out on the new one.
void DailyMarket::RerollDailyMarketOffersPreservingDailyState(PlayerProfile& profile, DateTime now) {
    profile.dailyMarketSeed = NewSeed(profile, now, ":paid:");
    profile.dailyMarketPurchasedOfferIds.clear();
}

// A day begun 20 hours ago has 4 hours left. Overdue days, a missing profile and a missing start
// time all give zero, never a negative span.
TimeSpan DailyMarket::MarketRefreshRemaining(const PlayerProfile* profile, DateTime now) {
    if (!profile) return {};
    const std::optional<DateTime> start = DayStart(*profile);
    if (!start) return {};
    const TimeSpan remaining{MarketRefreshInterval.ticks - (now - *start).ticks};
    return remaining.ticks > 0 ? remaining : TimeSpan{};
}

// For an existing profile this is true in just the cases where EnsureDailyMarketState would open a
// new day; keep the two conditions in step.
bool DailyMarket::IsDailyMarketRefreshReady(const PlayerProfile* profile, DateTime now) {
    if (!profile) return false;
    return profile->dailyMarketSeed == 0 || MarketRefreshRemaining(profile, now).ticks == 0;
}

// Hours come from the whole span, so a full day shows as "24h 00m" instead of dropping to zero
// hours. Seconds appear only in the last hour.
std::string DailyMarket::FormatMarketRemaining(TimeSpan remaining) {
    if (remaining.ticks <= 0) return "Ready now";
    const int hours = static_cast<int>(remaining.ticks / kTicksPerHour);
    if (hours >= 1) return fmt::format("{}h {:02}m", hours, remaining.Minutes());
    return fmt::format("{}m {:02}s", remaining.Minutes(), remaining.Seconds());
}

std::vector<MarketOffer> DailyMarket::BuildMaterialMarketOffers() {
    std::vector<MarketOffer> offers;
    for (const MaterialRow& row : kMaterials) {
        const std::string key = ToString(row.category);
        const ItemData* item = ItemDatabase::GetItem(row.category);
        MarketOffer offer = NewOffer("material_" + key, item ? item->itemName : FriendlyItemName(key), row.quantity,
                                     row.price, item ? item->icon : "");
        offer.rewardItemKey = key;
        offers.push_back(std::move(offer));
    }
    return offers;
}

// Repeats are dropped by pointer, so a hero listed twice gets one offer. The offers keep the order
// of the list, and the later shuffle depends on it: the same seed with a reordered hero list deals
// another board.
std::vector<MarketOffer> DailyMarket::BuildHeroShardMarketOffers(const std::vector<const HeroData*>& heroes) {
    std::vector<MarketOffer> offers;
    std::vector<const HeroData*> seen;
    for (const HeroData* hero : heroes) {
        if (!hero || std::ranges::find(seen, hero) != seen.end()) continue;
        seen.push_back(hero);
        if (!IsOfferedHero(*hero)) continue;
        MarketOffer offer =
            NewOffer("hero_" + hero->heroName, hero->heroName + " Shards", HeroShardMarketQuantity(hero->rarity),
                     HeroShardMarketPrice(hero->rarity), hero->portrait.empty() ? kHeroShardIcon : hero->portrait);
        offer.rewardHeroShardName = hero->heroName;
        offer.iconScale = 1.05f;
        offers.push_back(std::move(offer));
    }
    return offers;
}

// A claimed gift still yields an offer, marked as sold out, so it stays on the board. Its price
// remains 0, which BuyOffer rejects; ClaimGift is the way to get it. On false, `gift` is left
// untouched.
bool DailyMarket::BuildMarketGiftOffer(const PlayerProfile* profile, MarketOffer& gift) {
    if (!profile || profile->dailyMarketFreeRewardKey.empty() || profile->dailyMarketFreeRewardAmount < 1) return false;
    const std::string& key = profile->dailyMarketFreeRewardKey;
    gift = {.itemId = MarketFreeGiftItemId,
            .displayName = "Daily Gift",
            .quantity = profile->dailyMarketFreeRewardAmount,
            .rewardItemKey = key,
            .icon = GiftIcon(key),
            .iconScale = key == MarketGiftGoldKey ? 1.12f : 1.0f,
            .freeGift = true,
            .soldOut = !HasClaimableDailyMarketGift(profile)};
    return true;
}

std::string DailyMarket::OfferIcon(const MarketOffer& offer) {
    if (offer.IsHeroShards()) {
        const HeroData* hero = HeroDatabase::GetByNameOrId(offer.rewardHeroShardName);
        return hero && !hero->portrait.empty() ? hero->portrait : kHeroShardIcon;
    }
    return GiftIcon(offer.rewardItemKey);
}

bool DailyMarket::IsMarketOfferBought(const PlayerProfile& profile, const MarketOffer& offer) {
    if (offer.freeGift) return !HasClaimableDailyMarketGift(&profile);
    return std::ranges::find(profile.dailyMarketPurchasedOfferIds, offer.itemId) !=
           profile.dailyMarketPurchasedOfferIds.end();
}

std::vector<MarketOffer> DailyMarket::BuildBoard(const PlayerProfile* profile,
                                                 const std::vector<const HeroData*>& heroes, DateTime now) {
    std::vector<MarketOffer> board;
    MarketOffer gift;
    if (BuildMarketGiftOffer(profile, gift)) board.push_back(gift);

    int seed = profile ? profile->dailyMarketSeed : 0;
    // Without a stored seed the board follows from the day and the player, so it stays the same
    // through the day and changes with the next.
    if (seed == 0) seed = StableHash(MarketDayKey(now) + ":" + MarketPlayerKey(profile));
    SeededRandom random(seed);
    std::vector<MarketOffer> materials = BuildMaterialMarketOffers();
    std::vector<MarketOffer> heroOffers = BuildHeroShardMarketOffers(heroes);
    // All three shuffles draw from one generator, so their order is part of the deal; swapping
    // them would change the board of every seed.
    Shuffle(materials, random);
    Shuffle(heroOffers, random);

    std::vector<MarketOffer> picked;
    const size_t heroCount = std::min<size_t>(kHeroOffers, heroOffers.size());
    picked.insert(picked.end(), heroOffers.begin(), heroOffers.begin() + static_cast<std::ptrdiff_t>(heroCount));
    // Materials fill what the heroes leave: with 2 hero offers, 6 materials bring the board to 8.
    // Further heroes follow only if the materials run out first.
    for (size_t i = 0; i < materials.size() && picked.size() < kBoardSize; ++i) picked.push_back(materials[i]);
    for (size_t i = heroCount; i < heroOffers.size() && picked.size() < kBoardSize; ++i)
        picked.push_back(heroOffers[i]);
    Shuffle(picked, random);

    for (MarketOffer& offer : picked) {
        if (profile) offer.soldOut = IsMarketOfferBought(*profile, offer);
        board.push_back(std::move(offer));
    }
    return board;
}

// Gold is tested before the inventory because its key names no item; it goes to the gold balance
// instead.
void DailyMarket::GrantOffer(PlayerProfile& profile, const MarketOffer& offer) {
    if (offer.IsHeroShards()) {
        ShopGrants::GrantShards(profile, offer.rewardHeroShardName, offer.quantity, "market offer");
    } else if (offer.rewardItemKey == MarketGiftGoldKey) {
        profile.gold += std::max(0, offer.quantity);
    } else {
        ShopGrants::GrantInventoryOrShardReward(profile, offer.rewardItemKey, offer.quantity);
    }
}

// Every check comes before the first change, so a refusal costs nothing. An offer already bought
// is reported as such even when the gems would not suffice either.
std::string DailyMarket::BuyOffer(PlayerProfile& profile, const MarketOffer& offer) {
    if (offer.freeGift || offer.priceGems < 1) return "invalid_offer";
    if (IsMarketOfferBought(profile, offer)) return "already_bought";
    if (profile.gems < offer.priceGems) return "not_enough_gems";
    profile.gems -= offer.priceGems;
    GrantOffer(profile, offer);
    profile.dailyMarketPurchasedOfferIds.push_back(offer.itemId);
    return "ok";
}

// Pays the key and amount stored on the profile, not a new roll, so a paid reroll in between does
// not alter the gift.
std::string DailyMarket::ClaimGift(PlayerProfile& profile) {
    MarketOffer gift;
    if (!HasClaimableDailyMarketGift(&profile) || !BuildMarketGiftOffer(&profile, gift)) return "already_claimed";
    GrantOffer(profile, gift);
    profile.dailyMarketFreeRewardClaimed = true;
    return "ok";
}

// With 60 gems this leaves 10 and a new board; the 24-hour timer runs on.
std::string DailyMarket::Refresh(PlayerProfile& profile, DateTime now) {
    if (profile.gems < ManualMarketRefreshCostGems) return "not_enough_gems";
    profile.gems -= ManualMarketRefreshCostGems;
    RerollDailyMarketOffersPreservingDailyState(profile, now);
    return "ok";
}

}  // namespace qv
