// The shop's gem purchases, chest opens and the daily gem market: the server charges, rolls and grants. Applying the
// answer's trusted profile is the callers' work.
#include "app/game_services.h"
#include "backend/server/play_fab_backend.h"
#include "backend/server/request_frame.h"
#include "core/records/shop_records.h"
#include "economy/optimistic_claim_coordinator.h"

namespace qv {
namespace {

using request_frame::Failure;
using request_frame::kRewardSyncingMessage;

// In milliseconds. Purchases, chest opens and market actions share it; the market read sets a
// shorter limit of 12 seconds.
constexpr int kShopLimitMs = 15'000;
constexpr const char* kMarketInterrupted = "Market request interrupted";
// Given both before and after the market read, whenever a gift claim is still pending.
constexpr const char* kGiftSyncing = "Your daily gift is syncing.";

// Echoes the item as well as the id, so the failure can be matched to the shop entry that was
// pressed.
ShopPurchaseResult PurchaseFailure(const ShopPurchaseRequest& request, std::string code, std::string message) {
    auto result = Failure<ShopPurchaseResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.itemId = request.itemId;
    return result;
}

ChestOpenResult ChestFailure(const ChestOpenRequest& request, std::string code, std::string message) {
    auto result = Failure<ChestOpenResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.chestItemKey = request.chestItemKey;
    return result;
}

// Carries the action back, because refresh, gift and purchase share one result type.
DailyMarketResult MarketFailure(const DailyMarketRequest& request, std::string code, std::string message) {
    auto result = Failure<DailyMarketResult>(std::move(code), std::move(message));
    result.requestId = request.requestId;
    result.action = request.action;
    return result;
}

// Maps an action to its server function; null means the action is unknown, and the caller must
// test for it before use. The names are string literals, so the returned pointer stays valid for
// the whole run.
const char* MarketFunction(const std::string& action) {
    if (action == "refresh") return "RefreshDailyMarket";
    if (action == "claim_gift") return "ClaimDailyMarketGift";
    if (action == "buy") return "BuyDailyMarketOffer";
    return nullptr;
}

// Null when the services do not exist yet or hold no player. The shared pointer keeps the profile
// alive across an await, even if the player is replaced meanwhile.
std::shared_ptr<PlayerProfile> CurrentPlayer() {
    const GameServices* services = GameServices::Instance();
    return services ? services->CurrentPlayer() : nullptr;
}

}  // namespace

// Three steps in fixed order: local checks, settlement of instant claims, then the purchase. As a
// coroutine it holds the request in its own frame, so the request is still valid after the wait.
Task<ShopPurchaseResult> PlayFabBackend::RequestShopPurchase(ShopPurchaseRequest request) {
    if (request.requestId.empty() || request.itemId.empty())
        co_return Failure<ShopPurchaseResult>("invalid_request", "Invalid shop purchase request");
    // The purchase is not sent while instant claims remain unsettled; the caller gets
    // reward_syncing with its id and item instead.
    if (!co_await WaitForInstantClaimSettlement("Shop purchase"))
        co_return PurchaseFailure(request, "reward_syncing", kRewardSyncingMessage);
    co_return co_await request_frame::CallFunction<ShopPurchaseResult>(
        *this,
        {
            .functionName = "PurchaseShopItem",
            .parameter = ToJson(request),
            .requestId = request.requestId,
            .failureFactory = [request] { return PurchaseFailure(request, "retryable", "Shop request interrupted"); },
            .timeoutMs = kShopLimitMs,
            .label = "Shop purchase",
            .generatePlayStreamEvent = true,
            .waitForOptimisticUpgrades = true,
        });
}

// Takes the same path as a purchase: a chest is not opened until the instant claims are settled,
// and the failure names the chest by its key.
Task<ChestOpenResult> PlayFabBackend::RequestOpenChest(ChestOpenRequest request) {
    if (request.requestId.empty() || request.chestItemKey.empty())
        co_return Failure<ChestOpenResult>("invalid_request", "Invalid chest-open request");
    if (!co_await WaitForInstantClaimSettlement("Chest open"))
        co_return ChestFailure(request, "reward_syncing", kRewardSyncingMessage);
    co_return co_await request_frame::CallFunction<ChestOpenResult>(
        *this,
        {
            .functionName = "OpenTrustedChest",
            .parameter = ToJson(request),
            .requestId = request.requestId,
            .failureFactory = [request] { return ChestFailure(request, "retryable", "Chest request interrupted"); },
            .timeoutMs = kShopLimitMs,
            .label = "Chest open",
            .generatePlayStreamEvent = true,
            .waitForOptimisticUpgrades = true,
        });
}

// Tests for a pending gift claim twice, because one may be made while the market is being read.
Task<DailyMarketResult> PlayFabBackend::GetDailyMarket() {
    // No market is handed out while the outbox still holds the player's gift claim.
    const std::shared_ptr<PlayerProfile> before = CurrentPlayer();
    if (OptimisticClaimCoordinator::HasPendingDailyMarketGiftClaim(before.get()))
        co_return Failure<DailyMarketResult>("reward_syncing", kGiftSyncing);
    DailyMarketResult result = co_await request_frame::CallFunction<DailyMarketResult>(
        *this, {
                   .functionName = "GetDailyMarket",
                   .parameter = Json::Object(),
                   .failureFactory = [] { return Failure<DailyMarketResult>("retryable", kMarketInterrupted); },
                   .timeoutMs = 12'000,
                   .label = "Daily market",
                   .generatePlayStreamEvent = false,
                   .waitForOptimisticUpgrades = true,
               });
    // Fetched anew after the await, since the current player can have changed in the meantime.
    const std::shared_ptr<PlayerProfile> after = CurrentPlayer();
    // The profiles are compared by address. That is reliable because before still holds the old
    // one, so a new profile cannot reuse its memory. If both are null they count as equal, and
    // only the pending claim is tested.
    if (after != before || OptimisticClaimCoordinator::HasPendingDailyMarketGiftClaim(after.get()))
        co_return Failure<DailyMarketResult>("reward_syncing", kGiftSyncing);
    co_return result;
}

// One entry for refresh, gift and purchase. The action picks the server function, and only a gift
// claim can be exempt from waiting.
Task<DailyMarketResult> PlayFabBackend::RequestDailyMarketAction(DailyMarketRequest request) {
    if (request.requestId.empty() || request.action.empty())
        co_return Failure<DailyMarketResult>("invalid_request", "Invalid market request");
    const char* function = MarketFunction(request.action);
    // Tested before any wait, so an unknown action such as "sell" fails at once and a null name
    // does not reach the call.
    if (!function) co_return Failure<DailyMarketResult>("invalid_action", "Invalid market action");
    // The outbox settling its own gift claim must not wait for itself.
    const bool outboxOwned =
        request.action == "claim_gift" && OptimisticClaimCoordinator::OwnsRequestId(request.requestId);
    // Built once for both the settlement wait and the call; the action "buy" gives "Daily market
    // buy".
    const std::string label = "Daily market " + request.action;
    // The && stops early for an outbox claim, so the wait is not even started. For any other
    // action a wait that fails ends the request here.
    if (!outboxOwned && !co_await WaitForInstantClaimSettlement(label))
        co_return MarketFailure(request, "reward_syncing", kRewardSyncingMessage);
    // The same exemption applies inside the call: an outbox claim skips the wait for upgrades too.
    co_return co_await request_frame::CallFunction<DailyMarketResult>(
        *this, {
                   .functionName = function,
                   .parameter = ToJson(request),
                   .requestId = request.requestId,
                   .failureFactory = [request] { return MarketFailure(request, "retryable", kMarketInterrupted); },
                   .timeoutMs = kShopLimitMs,
                   .label = label,
                   .generatePlayStreamEvent = true,
                   .waitForOptimisticUpgrades = !outboxOwned,
               });
}

}  // namespace qv
