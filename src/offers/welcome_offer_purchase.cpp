// The welcome offer's start with the backend, and its purchase for real money through the platform's store.
#include <optional>

#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/records/offer_records.h"
#include "offers/offer_purchase_events.h"
#include "offers/offer_purchase_opening.h"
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
// Starts the welcome offer with the backend, sells it through the store and writes the result into
// the profile. The two tables of terms hand this offer's functions and texts to the shared start
// and purchase code. EnsureStartedAsync fills the one shared start state, HasVerifiedOfferContract
// reads it, and PurchaseAsync takes from it the contract version that GrantPurchase acts on. The
// offer therefore has to be started and verified before it is bought.
constexpr const char* kSource = "welcome_offer";

// A function-local static, made on first use and kept for the whole run, so starting and verifying
// look at the same state.
OfferStartState& Start() {
    static OfferStartState state;
    return state;
}

// Copies the backend's answer over the profile, even when the offer turns out to be inactive. The
// return value says whether the offer can still be bought: active, with its promotion running, and
// not yet purchased.
bool Apply(PlayerProfile& profile, const WelcomeOfferStateResult& answer) {
    profile.welcomeOfferPurchased = answer.purchased;
    // An empty start time leaves the stored one alone, so the countdown is not lost. Both fields
    // take the same value and must stay equal here.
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

const OfferPurchaseTerms kPurchase{
    .productId = WelcomeOfferManager::kProductId,
    .source = kSource,
    .logPrefix = "[WelcomeOffer]",
    .ownedReason = "welcome_offer_already_owned",
    .purchased = [](const PlayerProfile& profile) { return profile.welcomeOfferPurchased; },
    .ensureStarted = &WelcomeOfferManager::EnsureStartedAsync,
    .verified = &WelcomeOfferManager::HasVerifiedOfferContract,
    .unverifiedWarning = "Purchase blocked because the trusted offer is unavailable"};

}  // namespace

// A missing or ineligible player gets a finished task with false, and the backend is not asked.
Task<bool> WelcomeOfferManager::EnsureStartedAsync(std::shared_ptr<PlayerProfile> profile) {
    if (!profile || !IsEligible(*profile)) return FromResult(false);
    return EnsureOfferStarted(Start(), kStart, profile);
}

bool WelcomeOfferManager::HasVerifiedOfferContract(const PlayerProfile& profile) {
    return Start().IsVerifiedFor(profile, kCurrentContractVersion);
}

// Gives -1 when the contract is not verified, a value that GrantPurchase treats as it does 0.
int WelcomeOfferManager::PurchaseContractVersionFor(const PlayerProfile& profile) {
    return HasVerifiedOfferContract(profile) ? kCurrentContractVersion : -1;
}

// Rewards are handed out only while the purchased flag is unset, so a second call cannot pay them
// twice. The star floor and the hero choice fields are set on each call, which lets a repeated
// call bring them in line with the contract.
void WelcomeOfferManager::GrantPurchase(PlayerProfile& profile, const ShopItemData& item, int contractVersion) {
    if (!profile.welcomeOfferPurchased) {
        // Every reward that the offer lists, the chest and the energy included.
        ShopGrants::GrantReward(profile, item);
        // The legacy extras fill in only what the item does not list itself. An item with its own
        // chest has already given it through GrantReward, and adding the legacy one would make
        // two.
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
    // Covers the current contract, the one before it and any later one, all with a fixed hero:
    // nothing is left to choose, so the hero is written in at once. The legacy choice contract
    // instead leaves the choice open and its hero empty.
    if (contractVersion >= kCurrentContractVersion - 1) {
        profile.welcomeHeroChoicePending = false;
        profile.welcomeHeroChoiceHeroId = kFixedHero;
    } else if (contractVersion == LegacyChoiceVersion) {
        profile.welcomeHeroChoicePending = true;
        profile.welcomeHeroChoiceHeroId.clear();
    }
}

// The item is a raw pointer that is read again after the awaits, so it has to outlive the whole
// coroutine.
Task<WelcomeOfferManager::PurchaseOutcome> WelcomeOfferManager::PurchaseAsync(std::shared_ptr<PlayerProfile> profile,
                                                                              const ShopItemData* item) {
    const auto context = co_await OpenOfferPurchase(kPurchase, profile, item);
    if (!context) co_return Outcome::Failed;
    // Taken before the store opens, so the grant follows the contract the player agreed to, even
    // if the start state changes during the payment.
    const int version = PurchaseContractVersionFor(*profile);
    OfferPurchaseEvents::TrackIntent(kProductId, kSource);
    const Store::Purchase purchase = co_await context->iap->Buy(kProductId);
    // The account may have changed while the store was open. This check stands before any use of
    // the result, so a purchase begun for one account does not write into a profile that is no
    // longer current.
    if (!SequentialOfferAccountFence::IsCurrent(*context, true)) co_return Outcome::Failed;
    // Checked ahead of the deferred case, so that a pending purchase of another product is not
    // reported as this one.
    if ((purchase.outcome == Store::Outcome::Completed || purchase.outcome == Store::Outcome::Deferred) &&
        purchase.productId != kProductId) {
        OfferPurchaseEvents::TrackFailed(kProductId, kSource, "purchase_product_mismatch");
        co_return Outcome::Failed;
    }
    // Payment is still open, so nothing is granted or settled, and the caller learns that it is
    // pending.
    if (purchase.outcome == Store::Outcome::Deferred) {
        OfferPurchaseEvents::TrackDeferred(kProductId, kSource, OrElse(purchase.errorCode, "purchase_pending"));
        co_return Outcome::Pending;
    }
    if (purchase.outcome != Store::Outcome::Completed) {
        Log::Warning("[WelcomeOffer] Purchase failed for {}: {}", kProductId, purchase.message);
        // A player who cancelled knows it, so there is no message and no failure event, though the
        // outcome is still Failed.
        if (purchase.outcome != Store::Outcome::Cancelled) {
            OfferPurchaseEvents::TrackFailed(kProductId, kSource, OrElse(purchase.errorCode, purchase.message));
            Toast::Show(OrElse(purchase.message, "The purchase failed. Nothing was charged."), 3.5f);
        }
        co_return Outcome::Failed;
    }
    // Granting comes before settling: the other way round, an interruption between the two could
    // close the purchase with no reward given. The event is raised last, so its listeners find the
    // profile already updated.
    GrantPurchase(*profile, *item, version);
    co_await StoreDeliveries::Settle(purchase);
    Store::PurchaseCompleted().Raise(kProductId);
    co_return Outcome::Granted;
}

}  // namespace qv
