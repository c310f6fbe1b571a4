// A gem purchase on the server: journalled before it is sent, repeated under the same request id until its answer is
// final, and settled from the server's profile.
#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "offers/shop_item_data.h"
#include "shop/shop_controller.h"
#include "tutorial/shop_onboarding.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr const char* kFlow = "shop";
constexpr const char* kAction = "purchase";
constexpr float kRetryWait = 2.0f;

// Records an outcome that has no committed result: a refusal, a mismatched answer or a broken
// connection. A successful purchase builds its outcome with CommittedOutcome instead.
void Resolve(const std::string& requestId, const std::string& code, const std::string& message, int64_t latencyMs) {
    DurablePendingEconomy::Resolve(kFlow, requestId,
                                   {.errorCode = code, .errorMessage = message, .latencyMs = latencyMs});
}

// Applies the answer's snapshot, or reads the server's profile when that is missing or must wait.
Task<bool> SettleProfile(ShopPurchaseResult result, std::shared_ptr<PlayerProfile> profile, bool* syncPending) {
    // A snapshot counts only when it is present and marked successful. Otherwise the sync is
    // pending, even if the answer does not say so.
    const bool good = result.trustedProfile && result.trustedProfile->success;
    *syncPending = result.profileSyncPending || !good;
    // The pending test has to come first: the second condition dereferences the snapshot, and only
    // a sync that is not pending guarantees that there is one.
    if (!*syncPending &&
        !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*profile, *result.trustedProfile)) {
        profile->ApplyTrustedSnapshot(*result.trustedProfile, true, false);
        co_return true;
    }
    GameServices* services = GameServices::Instance();
    // False does not mean that the purchase failed, only that the device's profile does not show
    // it yet.
    if (!services) co_return false;
    co_return co_await services->RefreshTrustedProfileAsync(true);
}

}  // namespace

Task<> ShopController::PerformServerPurchase(const ShopItemData* item, bool tutorial, int price) {
    // One purchase at a time. The coroutine does not suspend between this test and the line that
    // sets the flag, so a second tap cannot slip in between them.
    if (_shopPurchaseInFlight) co_return;
    if (Time::UnscaledNow() < _nextShopPurchaseAllowedTime) {
        Toast::Show("Please wait a moment before trying again.", 1.5f);
        co_return;
    }
    // A purchase that the journal still holds is adopted before anything else: the server may have charged for it,
    // so its gems are no longer on the device's balance.
    if (const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        _pendingShopPurchaseRequestId = entry->requestId;
        _pendingShopPurchaseItemId = entry->itemId;
    }
    // Only the same item can resume. A pending purchase of another item blocks this one, because
    // there is room for a single request id and overwriting it would lose the means to repeat that
    // request.
    const bool resuming = !_pendingShopPurchaseRequestId.empty() && _pendingShopPurchaseItemId == item->itemId;
    if (!_pendingShopPurchaseRequestId.empty() && !resuming) {
        Toast::Show("Retry the pending shop purchase first.", 3.0f);
        co_return;
    }
    // Holds the account's profile and backend as they are now, so that after each wait IsCurrent
    // can tell whether the player has changed account.
    const AccountFence fence = AccountFence::Capture();
    if (!resuming && fence.profile->gems < price) {
        Log::Info("[Shop] Not enough gems for {}", item->itemId);
        Toast::Show("Not enough gems", 2.0f);
        Populate(true);
        co_return;
    }
    // A resumed purchase keeps its old id, which lets the server recognise the repeat and answer
    // with alreadyProcessed.
    if (!resuming) {
        _pendingShopPurchaseRequestId = Guid::New();
        _pendingShopPurchaseItemId = item->itemId;
    }
    const ShopPurchaseRequest request{
        .requestId = _pendingShopPurchaseRequestId, .itemId = item->itemId, .tutorialOffer = tutorial};
    // Written before the request leaves. If the app stops while waiting, the next attempt finds
    // the id and item through GetPending and repeats them.
    DurablePendingEconomy::Put(kFlow, kAction, item->itemId, request.requestId, ToJsonText(request));
    const Stopwatch latency;
    _shopPurchaseInFlight = true;
    SetGemPurchaseButtonsInteractable(false);
    // The controller can be destroyed during the wait, so its members are touched afterwards only
    // once this reference has been tested.
    const Ref<ShopController> self(this);
    try {
        const ShopPurchaseResult result = co_await fence.backend->RequestShopPurchase(request);
        // With another account or a closed screen the answer is not handled here, and the journal
        // entry stays as Put wrote it.
        if (fence.IsCurrent() && self) co_await HandleServerPurchaseAnswer(fence, item, request, result, latency);
    } catch (const std::exception& fault) {
        if (fence.IsCurrent() && self) {
            // The pending id and item are kept on purpose. An exception does not tell whether the
            // server received the request, so the next tap has to repeat it under the same id.
            Resolve(request.requestId, "transport_exception", fault.what(), latency.ElapsedMs());
            _nextShopPurchaseAllowedTime = Time::UnscaledNow() + kRetryWait;
            Log::Warning("[Shop] Trusted purchase failed: {}", fault.what());
            Toast::Show("Connection interrupted. Tap Buy to resume.", 3.5f);
        }
    }
    if (!self) co_return;
    // Reached after success, refusal and exception alike, and also when the account has changed.
    // Without it the buttons would stay disabled while the screen lives.
    _shopPurchaseInFlight = false;
    RefreshGemPurchaseButtons();
}

Task<> ShopController::HandleServerPurchaseAnswer(AccountFence fence, const ShopItemData* bought,
                                                  ShopPurchaseRequest request, ShopPurchaseResult result,
                                                  Stopwatch latency) {
    const ShopItemData& item = *bought;
    if (!result.success) {
        HandleServerPurchaseRefusal(*fence.profile, item, request, result, latency);
        co_return;
    }
    // An answer that leaves out the request id is accepted if the item matches; a different id is
    // not. On a mismatch the pending id is kept, so the next tap on this item asks again.
    if (result.itemId != item.itemId || OrElse(result.requestId, request.requestId) != request.requestId) {
        Resolve(request.requestId, "response_mismatch", "Shop response did not match the request", latency.ElapsedMs());
        Toast::Show("Purchase status is being reconciled. Please try again shortly.", 3.5f);
        co_return;
    }
    bool syncPending = false;
    const bool applied = co_await SettleProfile(result, fence.profile, &syncPending);
    // Settling may have waited on the server, so account and screen are tested again before the
    // journal or any member is touched.
    if (!fence.IsCurrent() || !IsAlive()) co_return;
    DurablePendingEconomy::Resolve(
        kFlow, request.requestId,
        DurablePendingEconomy::CommittedOutcome(result, latency.ElapsedMs(), applied, syncPending));
    // The purchase is committed but the profile is not up to date. The pending id stays set, so
    // another tap on this item goes out as the same request and not as a new one.
    if (!applied) {
        Toast::Show("Purchase complete. Rewards will sync automatically.", 4.0f);
        co_return;
    }
    _pendingShopPurchaseRequestId.clear();
    _pendingShopPurchaseItemId.clear();
    const PlayerProfile& profile = *fence.profile;
    // An answer to a repeated request is not tracked again, so one purchase is not counted twice.
    if (!result.alreadyProcessed) {
        if (result.gemsSpent >= 1) {
            // The profile is already settled, so the balance before is worked out backwards: 900
            // gems now and 100 spent give 1000.
            AnalyticsTracker::TrackCurrency("gems_spent", "gems", result.gemsSpent, profile.gems + result.gemsSpent,
                                            profile.gems, "shop_purchase", item.itemId, "");
        }
        AnalyticsTracker::TrackShopPurchase("shop_item_purchased", item, ToString(item.category), result.gemsSpent);
    }
    if (result.wasTutorialFree) ShopOnboarding::NotifyChestClaimed();
    Populate(true);
    RefreshHeader();
    if (result.goldGranted >= 1) PlayGoldEffect(item, result.goldGranted);
    // The answer decides whether a chest is shown, but the popup looks the chest up by the item's
    // own key.
    if (!result.chestItemKey.empty()) TrySpawnChestPopup(item);
}

void ShopController::HandleServerPurchaseRefusal(const PlayerProfile& profile, const ShopItemData& item,
                                                 const ShopPurchaseRequest& request, const ShopPurchaseResult& result,
                                                 const Stopwatch& latency) {
    // Empty only when both code and message are missing. An answer with just one of them is
    // journalled as it came.
    const bool empty = result.errorCode.empty() && result.errorMessage.empty();
    const std::string code = empty ? "empty_response" : result.errorCode;
    const std::string message = empty ? "Empty server response" : result.errorMessage;
    Resolve(request.requestId, code, message, latency.ElapsedMs());
    _nextShopPurchaseAllowedTime = Time::UnscaledNow() + kRetryWait;
    // The server says that the free chest is gone, so the onboarding is told that it was claimed
    // and the pending purchase is forgotten. The cards are then rebuilt without waiting for
    // another tap.
    if (code == "tutorial_offer_unavailable") {
        ShopOnboarding::NotifyChestClaimed();
        AnalyticsTracker::Track("shop_tutorial_offer_reconciled",
                                {{"item_id", item.itemId}, {"error_code", code}, {"gems_before", profile.gems}});
        _pendingShopPurchaseRequestId.clear();
        _pendingShopPurchaseItemId.clear();
        Populate(true);
        RefreshHeader();
        Toast::Show("Your free tutorial chest was already claimed. No gems were spent.", 4.0f);
        return;
    }
    Toast::Show(empty || result.errorMessage.empty() ? "Purchase could not be verified." : result.errorMessage, 3.5f);
    // The id is dropped only when the refusal proves that nothing changed on the server. After any
    // other refusal it is kept, and the next tap on the item resumes.
    if (DurablePendingEconomy::IsDefinitiveNoChange(code, message)) {
        _pendingShopPurchaseRequestId.clear();
        _pendingShopPurchaseItemId.clear();
    }
}

}  // namespace qv
