// The welcome offer's start with the backend, and its purchase for real money through the platform's store.
#include <optional>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/offer_purchase_events.h"
#include "offers/offer_start_request.h"
#include "offers/sequential_offer_account_fence.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "platform/store.h"
#include "shop/rules/shop_grants.h"
#include "shop/store_deliveries.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

using Outcome = WelcomeOfferManager::PurchaseOutcome;
constexpr const char* kSource = "welcome_offer";

OfferStartState& Start() {
    static OfferStartState state;
    return state;
}

bool Apply(PlayerProfile& profile, const WelcomeOfferStateResult& answer) {
    profile.welcomeOfferPurchased = answer.purchased;
    if (!answer.startUtc.empty()) profile.welcomeOfferStartUtc = profile.welcomeOfferV3StartUtc = answer.startUtc;
    profile.welcomeOfferContractVersion = answer.choiceVersion;
    profile.welcomeHeroStarFloor = std::max(0, answer.welcomeHeroStarFloor);
    profile.welcomeHeroChoicePending = answer.welcomeHeroChoicePending;
    profile.welcomeHeroChoiceHeroId = answer.welcomeHeroChoiceHeroId;
    return answer.active && answer.promotionActive && !answer.purchased;
}

const OfferStartTerms<WelcomeOfferStateResult> kStart{
    .logPrefix = "[WelcomeOffer]",
    .start = &IBackendService::StartWelcomeOffer,
    .requestedVersion = WelcomeOfferManager::kCurrentContractVersion,
    .expectedVersion = [](const PlayerProfile&) { return WelcomeOfferManager::kCurrentContractVersion; },
    .apply = Apply};

Outcome Refuse(const char* reason, const char* toast, float seconds) {
    OfferPurchaseEvents::TrackFailed(WelcomeOfferManager::kProductId, kSource, reason);
    if (toast) Toast::Show(toast, seconds);
    return Outcome::Failed;
}

}  // namespace

Task<bool> WelcomeOfferManager::EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile) {
    if (!profile || !IsEligible(*profile)) return FromResult(false);
    return EnsureOfferStarted(Start(), kStart, profile);
}

bool WelcomeOfferManager::HasVerifiedOfferContract(const PlayerProfile& profile) {
    return Start().IsVerifiedFor(profile, kCurrentContractVersion);
}

int WelcomeOfferManager::PurchaseContractVersionFor(const PlayerProfile& profile) {
    return HasVerifiedOfferContract(profile) ? kCurrentContractVersion : -1;
}

void WelcomeOfferManager::GrantPurchase(PlayerProfile& profile, const ShopItemData& item, int contractVersion) {
    if (!profile.welcomeOfferPurchased) {
        // Every reward that the offer lists, the chest and the energy included.
        ShopGrants::GrantReward(profile, item);
        if (contractVersion <= LegacyChoiceVersion && item.chestItemKey.empty()) profile.AddItem(LegacyChestItemKey, 1);
        if (contractVersion == LegacyChoiceVersion && item.rewardEnergy <= 0)
            ShopGrants::GrantEnergy(profile, LegacyEnergyAmount);
        if (contractVersion <= 0 && item.rewardHeroShardName.empty())
            ShopGrants::GrantShards(profile, LegacyFixedHeroName, LegacyHeroShardAmount, "welcome offer");
    }
    if (contractVersion == kCurrentContractVersion) {
        EnsureHeroStarFloor(profile, kFixedHero, FixedHeroTargetStars, "welcome_offer_fixed_v3_projection");
    } else if (contractVersion == LegacyV2ContractVersion) {
        EnsureHeroStarFloor(profile, kFixedHero, LegacyV2FixedHeroTargetStars, "welcome_offer_fixed_v2_projection");
    }
    profile.welcomeOfferPurchased = true;
    if (contractVersion >= kCurrentContractVersion - 1) {
        profile.welcomeHeroChoicePending = false;
        profile.welcomeHeroChoiceHeroId = kFixedHero;
    } else if (contractVersion == LegacyChoiceVersion) {
        profile.welcomeHeroChoicePending = true;
        profile.welcomeHeroChoiceHeroId.clear();
    }
}

Task<WelcomeOfferManager::PurchaseOutcome> WelcomeOfferManager::PurchaseAsync(std::shared_ptr<PlayerProfile> profile,
                                                                              const ShopItemData* item) {
    if (!profile) co_return Refuse("no_profile", "The offer could not be opened. Please try again.", 3);
    if (!item) co_return Refuse("no_offer_asset", "The offer could not be opened. Please try again.", 3);
    if (profile->welcomeOfferPurchased) {
        OfferPurchaseEvents::TrackBlockedDuplicate(kProductId, kSource, "welcome_offer_already_owned");
        Toast::Show("You already own this pack.", 2.5f);
        co_return Outcome::Failed;
    }
    if (item->iapProductId != kProductId) {
        Log::Error("[WelcomeOffer] Offer asset has an unexpected product id: {}", item->iapProductId);
        co_return Refuse("product_id_mismatch", "This offer is misconfigured and was not charged.", 3.5f);
    }
    const auto context = SequentialOfferAccountFence::TryCapture(profile, true);
    if (!context) co_return Refuse("account_context_unavailable", nullptr, 0);
    // The service has no store to check a payment with, so it grants nothing that a device says it paid.
    if (!GameServices::IsOffline()) co_return Refuse("store_unverified", OfferPurchaseEvents::kOnlineUnavailable, 4);
    const bool started = co_await EnsureStartedAsync(profile);
    if (!SequentialOfferAccountFence::IsCurrent(*context, true)) co_return Outcome::Failed;
    if (!started || !HasVerifiedOfferContract(*profile)) {
        Log::Warning("[WelcomeOffer] Purchase blocked because the trusted offer is unavailable");
        co_return Refuse("offer_unavailable", "The offer could not be verified. Check your connection and try again.",
                         3.5f);
    }
    const int version = PurchaseContractVersionFor(*profile);
    OfferPurchaseEvents::TrackIntent(kProductId, kSource);
    const Store::Purchase purchase = co_await context->iap->Buy(kProductId);
    if (!SequentialOfferAccountFence::IsCurrent(*context, true)) co_return Outcome::Failed;
    if ((purchase.outcome == Store::Outcome::Completed || purchase.outcome == Store::Outcome::Deferred) &&
        purchase.productId != kProductId)
        co_return Refuse("purchase_product_mismatch", nullptr, 0);
    if (purchase.outcome == Store::Outcome::Deferred) {
        OfferPurchaseEvents::TrackDeferred(kProductId, kSource, OrElse(purchase.errorCode, "purchase_pending"));
        co_return Outcome::Pending;
    }
    if (purchase.outcome != Store::Outcome::Completed) {
        Log::Warning("[WelcomeOffer] Purchase failed for {}: {}", kProductId, purchase.message);
        if (purchase.outcome != Store::Outcome::Cancelled) {
            OfferPurchaseEvents::TrackFailed(kProductId, kSource, OrElse(purchase.errorCode, purchase.message));
            Toast::Show(OrElse(purchase.message, "The purchase failed. Nothing was charged."), 3.5f);
        }
        co_return Outcome::Failed;
    }
    GrantPurchase(*profile, *item, version);
    co_await StoreDeliveries::Settle(purchase);
    Store::PurchaseCompleted().Raise(kProductId);
    co_return Outcome::Granted;
}

}  // namespace qv
