// The typed events of play and the economy: each fixes an event's name and fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

class EventBody;
enum class ItemCategory;
struct OwnedGearData;
struct ShopItemData;

// Leaves its field out when it is not given; an empty text is sent.
using OptionalText = std::optional<std::string_view>;

namespace AnalyticsTracker {

// Once for each boot, when the account is loaded. Also replays what earlier runs left unsent.
void TrackSessionStart(bool isNewPlayer);
EventBody BuildTechnicalDeviceSnapshot();

void TrackTutorialStep(std::string_view stepName, int tutorialStep);
void TrackTutorialCompleted(int tutorialStep);
void TrackTutorialRouting(std::string_view source, std::string_view destination, std::string_view reason, bool success,
                          int tutorialStep);
void TrackTutorialNavigationBlocked(std::string_view source, std::string_view targetScene, int tutorialStep);
// Negative seconds are left out.
void TrackTutorialPopup(std::string_view sequenceId, std::string_view phase, int stepIndex, float seconds = -1,
                        int totalSteps = -1);
void TrackOnboardingBeatStarted(std::string_view beat, int beatsThisSession);

void TrackShopOpened(std::string_view tab, bool tutorialPending);
void TrackShopItemViewed(const ShopItemData& item, std::string_view tab, bool canAfford, bool progressionLocked);
void TrackShopPurchase(std::string_view eventName, const ShopItemData& item, std::string_view source,
                       int64_t priceGems);
void TrackLimitedOfferGate(std::string_view offerId, std::string_view gate, int playerLevel, int requiredLevel,
                           int heroStars, bool welcomePurchased, bool tutorialComplete);

void TrackCurrency(std::string_view eventName, std::string_view currency, int64_t amount, int64_t balanceBefore,
                   int64_t balanceAfter, std::string_view source, OptionalText itemId = {},
                   std::string_view category = {});
// With a required player id, these three are dropped unless that player is still signed in.
void TrackCurrencyEarned(std::string_view currency, int64_t amount, std::string_view source, int64_t balanceAfter,
                         OptionalText itemId = {}, std::string_view requiredPlayerId = {});
void TrackItemEarned(std::string_view itemKey, int amount, std::string_view source,
                     std::string_view requiredPlayerId = {});
void TrackRewardClaimed(std::string_view source, std::string_view rewardType, std::string_view rewardKey,
                        int64_t amount, OptionalText context = {}, std::string_view requiredPlayerId = {});

void TrackHeroUnlocked(std::string_view heroName, std::string_view rarity, std::string_view source);
void TrackHeroStarUp(std::string_view heroName, int previousStars, int newStars, int shardsSpent,
                     std::string_view source);
void TrackChestOpened(std::string_view chestKey, int priceGems, int dropCount, std::string_view source);
void TrackGearUpgrade(const OwnedGearData& gear, int previousLevel, int newLevel, int64_t goldCost);
void TrackSkillUpgrade(std::string_view heroId, int skillIndex, int previousLevel, int newLevel, ItemCategory tomeType,
                       int tomesSpent, int64_t goldCost);

// The request id is sent only as its hash.
void TrackEconomyActionStarted(std::string_view flow, std::string_view action, std::string_view itemId,
                               std::string_view requestId, std::string_view priceCurrency = {},
                               int64_t priceAmount = 0);
void TrackEconomyActionResolved(std::string_view flow, std::string_view action, std::string_view itemId,
                                std::string_view requestId, std::string_view status, bool committed,
                                bool profileSyncPending, std::string_view errorCode, int64_t latencyMs, int retryCount);

}  // namespace AnalyticsTracker
}  // namespace qv
