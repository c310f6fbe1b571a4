// Requests and results of shop purchases, chests and the daily market.
#pragma once

#include "base/record.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/reward_records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// A default request has schemaVersion 2 and is not a tutorial offer, but requestId and itemId
// start empty and have to be set.
struct ShopPurchaseRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string itemId;
    bool tutorialOffer = false;

    QV_RECORD(schemaVersion, requestId, itemId, tutorialOffer)
};

struct ShopPurchaseResult {
    int schemaVersion = 0;
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    std::string itemId;
    std::string chestItemKey;
    // Also 0 in a result that was never filled, so a zero alone does not mean a free purchase;
    // wasTutorialFree and success tell the cases apart.
    int gemsSpent = 0;
    int goldGranted = 0;
    bool wasTutorialFree = false;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(schemaVersion, success, alreadyProcessed, profileSyncPending, requestId, itemId, chestItemKey, gemsSpent,
              goldGranted, wasTutorialFree, trustedProfile, errorCode, errorMessage)
};

struct ChestOpenRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string chestItemKey;

    QV_RECORD(schemaVersion, requestId, chestItemKey)
};

struct ChestOpenResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    std::string chestItemKey;
    // Empty by default, so an empty list alone does not tell a failed opening from one without
    // drops. Check success first.
    std::vector<ServerLootDrop> drops;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;
    std::string errorCode;
    std::string errorMessage;

    QV_RECORD(success, alreadyProcessed, profileSyncPending, requestId, chestItemKey, drops, trustedProfile, errorCode,
              errorMessage)
};

// One request type serves all three actions. The struct does not check that itemId fits the
// action, so a "buy" with an empty itemId can still be built.
struct DailyMarketRequest {
    int schemaVersion = 2;
    std::string requestId;
    std::string action;  // "buy", "refresh" or "claim_gift"
    std::string itemId;

    QV_RECORD(schemaVersion, requestId, action, itemId)
};

// Used both for the entries of offers and for the free gift in DailyMarketResult, so code that
// shows an offer can handle either.
struct DailyMarketOfferResult {
    std::string itemId;
    // The offer kind, for example "heroShard" or "freeGift", compared ignoring case.
    std::string kind;
    std::string displayName;
    std::string valueText;
    int quantity = 0;
    int priceGems = 0;
    std::string rewardItemKey;
    std::string rewardHeroShardName;
    std::string rarity;  // a Rarity name
    // The three flags are independent of each other and of priceGems, whose default 0 does not by
    // itself mark an offer as free.
    bool free = false;
    bool claimed = false;
    bool soldOut = false;

    QV_RECORD(itemId, kind, displayName, valueText, quantity, priceGems, rewardItemKey, rewardHeroShardName, rarity,
              free, claimed, soldOut)
};

struct DailyMarketGiftRewardResult {
    std::string type;
    std::string key;
    int amount = 0;
    std::string displayName;

    QV_RECORD(type, key, amount, displayName)
};

// The answer to reading the market and to every market action.
struct DailyMarketResult {
    bool success = false;
    bool alreadyProcessed = false;
    bool profileSyncPending = false;
    std::string requestId;
    std::string action;
    std::string errorCode;
    // The text is called message here, while the other results in this header call it
    // errorMessage, so code shared between them cannot read it under one name.
    std::string message;
    int seed = 0;
    std::string lastRefreshUtc;
    std::string nextRefreshUtc;
    // A count fixed when the answer was made. It does not run down by itself, so a countdown has
    // to subtract the time passed since then.
    int secondsUntilRefresh = 0;
    int64_t gems = 0;
    int64_t gold = 0;
    int spentGems = 0;
    std::vector<std::string> purchasedOfferIds;
    // Easy to confuse with gift: this is an offer with a price and state flags, while gift is a
    // reward line with type, key and amount. Either can be absent.
    std::optional<DailyMarketOfferResult> freeGift;
    std::optional<DailyMarketGiftRewardResult> gift;
    std::vector<DailyMarketOfferResult> offers;
    std::shared_ptr<TrustedProfileSnapshot> trustedProfile;

    QV_RECORD(success, alreadyProcessed, profileSyncPending, requestId, action, errorCode, message, seed,
              lastRefreshUtc, nextRefreshUtc, secondsUntilRefresh, gems, gold, spentGems, purchasedOfferIds, freeGift,
              gift, offers, trustedProfile)
};

}  // namespace qv
