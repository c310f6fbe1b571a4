// The hero-ascension offer's start with the backend, and its purchase for real money through the platform's store.
#include <optional>

#include "analytics/gameplay_events.h"
#include "app/audio_manager.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/offer_purchase_events.h"
#include "offers/offer_purchase_opening.h"
#include "offers/offer_start_request.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/sequential_offer_account_fence.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/store.h"
#include "shop/rules/shop_grants.h"
#include "shop/store_deliveries.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Offer = RuvavirAscensionOfferManager;
using Outcome = Offer::PurchaseOutcome;

// One state for the whole run, shared by the start request and the two version checks below; the
// purchase therefore sees what EnsureStartedAsync learned.
OfferStartState& Start() {
    static OfferStartState state;
    return state;
}

// Gives 3 for a player on the fixed-hero contract and 1 for the rest, although the start request
// names version 3 for everyone.
int ExpectedVersion(const PlayerProfile& profile) {
    return Offer::UsesFixedHeroContract(profile) ? Offer::OfferContractVersion : Offer::LegacyChoiceVersion;
}

// Copies the backend's answer into the profile and tells whether the offer can be sold now. The
// fields are written even when the result is false, so a purchase known only to the backend still
// reaches the profile.
bool Apply(PlayerProfile& profile, const RuvavirAscensionOfferStateResult& answer) {
    profile.ruvavirAscensionOfferContractVersion = answer.choiceVersion;
    profile.ruvavirAscensionOfferPurchased = answer.purchased;
    // A negative floor in the answer is stored as 0.
    profile.ruvavirAscensionHeroStarFloor = std::max(0, answer.ruvavirAscensionHeroStarFloor);
    // The choice fields are taken over only with a purchase; otherwise the profile keeps its own
    // values.
    if (answer.purchased) {
        profile.ruvavirAscensionHeroChoicePending = answer.ruvavirAscensionHeroChoicePending;
        profile.ruvavirAscensionHeroChoiceHeroId = answer.ruvavirAscensionHeroChoiceHeroId;
    }
    // An empty start time must not erase a recorded one, because ShouldTrigger reads an empty
    // value as an offer that has not begun.
    if (!answer.startUtc.empty()) profile.ruvavirAscensionOfferStartUtc = answer.startUtc;
    // Runs last so that the hero check judges the profile with the new values in it.
    return answer.active && answer.eligible && !answer.purchased && Offer::HasSelectableHeroChoice(profile);
}

const OfferStartTerms<RuvavirAscensionOfferStateResult> kStart{.logPrefix = "[RuvavirAscension]",
                                                               .start = &IBackendService::StartRuvavirAscensionOffer,
                                                               .requestedVersion = Offer::OfferContractVersion,
                                                               .expectedVersion = ExpectedVersion,
                                                               .apply = Apply};

const OfferPurchaseTerms kPurchase{.productId = Offer::kProductId,
                                   .source = Offer::Source,
                                   .logPrefix = "[RuvavirAscension]",
                                   .ownedReason = "ruvavir_ascension_already_owned",
                                   .purchased = [](const PlayerProfile& p) { return p.ruvavirAscensionOfferPurchased; },
                                   .ensureStarted = &Offer::EnsureStartedAsync,
                                   .verified = &Offer::HasVerifiedSelectorSupport};

// Shop items leave unused rewards at an empty key or 0, so such entries are skipped without an
// analytics event.
void GrantItem(PlayerProfile& profile, const std::string& key, int amount) {
    if (key.empty() || amount <= 0) return;
    profile.AddItem(key, amount);
    AnalyticsTracker::TrackItemEarned(key, amount, Offer::Source);
}

// Every reward that the offer lists, then its hero's stars.
void GrantFixedHeroBundle(PlayerProfile& profile, const ShopItemData& item, int targetStars, const char* floorSource) {
    for (const auto& [amount, currency] : {std::pair{item.rewardGold, "gold"}, std::pair{item.rewardGems, "gems"}}) {
        if (amount <= 0) continue;
        (std::string_view(currency) == "gold" ? profile.gold : profile.gems) += amount;
        // The balance is read after the addition: 500 gold and a reward of 200 report 200 earned
        // and 700 held.
        AnalyticsTracker::TrackCurrencyEarned(currency, amount, Offer::Source,
                                              std::string_view(currency) == "gold" ? profile.gold : profile.gems,
                                              item.itemId);
    }
    ShopGrants::GrantEnergy(profile, item.rewardEnergy);
    GrantItem(profile, item.rewardItemKey, item.rewardItemAmount);
    for (const ShopItemRewardEntry& extra : item.additionalItemRewards) GrantItem(profile, extra.itemKey, extra.amount);
    if (!item.chestItemKey.empty()) GrantItem(profile, item.chestItemKey, 1);
    if (!item.rewardHeroShardName.empty() && item.rewardHeroShardAmount > 0) {
        profile.AddShards(item.rewardHeroShardName, item.rewardHeroShardAmount);
        // Follows the addition, so the new shards count towards the unlock.
        profile.TryUnlockHeroFromShards(item.rewardHeroShardName);
    }
    // The star floor goes to Vaelith whichever hero the item's shards name: 4 stars under version
    // 3, 6 under version 2.
    WelcomeOfferManager::EnsureHeroStarFloor(profile, Offer::HeroName, targetStars, floorSource);
    // The hero is fixed, so the choice is closed at once and nothing is left to claim.
    profile.ruvavirAscensionHeroChoicePending = false;
    profile.ruvavirAscensionHeroChoiceHeroId = Offer::HeroName;
    AnalyticsTracker::TrackRewardClaimed(Offer::Source, ToString(item.category), item.itemId, 1, item.iapProductId);
    AudioManager::PlayLevelUp();
}

}  // namespace

// A missing or ineligible profile gets a finished task with false, and no request is made.
Task<bool> Offer::EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile) {
    if (!profile || !IsEligible(*profile)) return FromResult(false);
    return EnsureOfferStarted(Start(), kStart, profile);
}

// A waiting choice counts as support by itself, without a verified start in this run.
bool Offer::HasVerifiedSelectorSupport(const PlayerProfile& profile) {
    return profile.ruvavirAscensionHeroChoicePending || Start().IsVerifiedFor(profile, ExpectedVersion(profile));
}

// Gives the version to grant under, or -1 when no start was verified for this profile at its
// expected version.
int Offer::PurchaseContractVersionFor(const PlayerProfile& profile) {
    return Start().IsVerifiedFor(profile, ExpectedVersion(profile)) ? ExpectedVersion(profile) : -1;
}

void Offer::GrantPurchase(PlayerProfile& profile, const ShopItemData& item, int contractVersion) {
    // Rewards depend on the flag that is set further down, so a second call for a purchase already
    // recorded adds no items, shards or currency.
    if (!profile.ruvavirAscensionOfferPurchased) {
        if (contractVersion == OfferContractVersion) {
            GrantFixedHeroBundle(profile, item, TargetStars, "vaelith_ascension_fixed_v3");
        } else if (contractVersion == LegacyV2ContractVersion) {
            GrantFixedHeroBundle(profile, item, LegacyV2TargetStars, "vaelith_ascension_fixed_v2");
        } else {
            // These amounts come from the constants, not from the item. Version 1 gets the tomes
            // and relic shards now, and its 90 hero shards wait for the choice opened below.
            profile.AddItem(LegacyTomeItemKey, LegacyTomeAmount);
            profile.AddItem(LegacyRelicShardItemKey, LegacyRelicShardAmount);
            // At 0 or below there is no choice to wait for, so the hero shards go straight to
            // Ruvavir.
            if (contractVersion <= 0) {
                profile.AddShards("Ruvavir", HeroShardAmount);
                AnalyticsTracker::TrackItemEarned("HeroShard:Ruvavir", HeroShardAmount,
                                                  "ruvavir_ascension_offer_legacy");
                profile.TryUnlockHeroFromShards("Ruvavir");
            }
        }
    }
    profile.ruvavirAscensionOfferPurchased = true;
    if (contractVersion <= 0) {
        profile.ruvavirAscensionHeroChoicePending = false;
        profile.ruvavirAscensionHeroChoiceHeroId = "Ruvavir";
    } else if (contractVersion == LegacyChoiceVersion) {
        profile.ruvavirAscensionHeroChoicePending = true;
    }
}

Task<Offer::PurchaseOutcome> Offer::PurchaseAsync(std::shared_ptr<PlayerProfile> profile, const ShopItemData* item) {
    const auto context = co_await OpenOfferPurchase(kPurchase, profile, item);
    if (!context) co_return Outcome::Failed;
    // Read before the store opens, so the grant follows the contract that held when the player
    // started to buy, whatever changes during the wait.
    const int version = PurchaseContractVersionFor(*profile);
    OfferPurchaseEvents::TrackIntent(kProductId, Source);
    const Store::Purchase purchase = co_await context->iap->Buy(kProductId);
    // The account or store may have changed while the store sheet was open. Leaving here keeps
    // this profile untouched and shows no message.
    if (!SequentialOfferAccountFence::IsCurrent(*context, true) || purchase.productId != kProductId)
        co_return Outcome::Failed;
    // A deferred payment is not complete yet, so nothing is granted and the caller learns that it
    // is pending.
    if (purchase.outcome == Store::Outcome::Deferred) co_return Outcome::Pending;
    if (purchase.outcome != Store::Outcome::Completed) {
        Log::Warning("[RuvavirAscension] Purchase failed: {}", purchase.message);
        // A player who cancelled knows why nothing happened, so only other failures show a
        // message.
        if (purchase.outcome != Store::Outcome::Cancelled)
            Toast::Show(OrElse(purchase.message, "The purchase failed. Nothing was charged."), 3.5f);
        co_return Outcome::Failed;
    }
    // The order matters: rewards enter the profile first, then the delivery is settled, and
    // listeners hear of the purchase last, when both are done.
    GrantPurchase(*profile, *item, version);
    co_await StoreDeliveries::Settle(purchase);
    Store::PurchaseCompleted().Raise(kProductId);
    co_return Outcome::Granted;
}

}  // namespace qv
