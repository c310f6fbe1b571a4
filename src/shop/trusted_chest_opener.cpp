/*
 * Opens chests through the backend and returns their drops once the player's profile reflects
 * them. Open serves the inventory and OpenPurchased the shop; each settles on a request id and
 * passes it to Send, which records the request in a journal, awaits the server, checks the answer
 * and updates the profile. The pending record survives most failures, so a repeat goes out under
 * the same id. Failures arrive as exceptions, while an empty result means that no chest was given
 * or the account is no longer current.
 */
#include "shop/trusted_chest_opener.h"

#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/collections.h"
#include "base/random.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/item_data.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "core/records/shop_records.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_upgrade_coordinator.h"

namespace qv::TrustedChestOpener {
namespace {

constexpr const char* kFlow = "shop";
constexpr const char* kAction = "open";
constexpr const char* kAnotherPending = "Another chest open is pending";

// Shared by all inventory opens; the shop passes in a record of its own. Shared ownership keeps
// the record alive while Send is suspended.
const auto inventoryPending = std::make_shared<PendingChestOpen>();

// Where the inventory and the shop differ.
struct Origin {
    std::string source;
    int priceGems = 0;
    bool appliesSnapshotWhileSyncPending = false;
    // Text of the exception thrown when the chest is open but the profile could not be updated.
    const char* stillSyncing = "";
};

ChestOpenRequest NewRequest(PendingChestOpen& pending, const ItemData& chest) {
    // An id left by an earlier attempt is used again. The caller must first make sure that it
    // belongs to this chest, because the key is not compared here.
    if (pending.requestId.empty()) pending = {Guid::New(), chest.itemName};
    return {.requestId = pending.requestId, .chestItemKey = chest.itemName};
}

// Throws, after resolving the journal's entry, unless the server opened this very chest.
void RequireCommitted(const ChestOpenRequest& request, const ChestOpenResult& result, PendingChestOpen& pending,
                      int64_t latencyMs) {
    const auto resolve = [&](const std::string& code, const std::string& message) {
        DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                       {.errorCode = code, .errorMessage = message, .latencyMs = latencyMs});
    };
    if (!result.success) {
        // With neither a code nor a message, the answer counts as empty. A message without a code
        // is an ordinary failure and is recorded as such.
        const bool empty =
            OrElse(result.errorCode, "empty_response") == "empty_response" && result.errorMessage.empty();
        resolve(empty ? "empty_response" : result.errorCode, empty ? "Empty server response" : result.errorMessage);
        // The id is given up only when the error proves that nothing changed. After an empty
        // answer the chest may have been opened, so the id is kept.
        if (!empty && DurablePendingEconomy::IsDefinitiveNoChange(result.errorCode, result.errorMessage)) pending = {};
        throw std::runtime_error(OrElse(result.errorMessage, "Chest open could not be verified"));
    }
    // An answer without a request id is accepted if the chest matches; a different id is not.
    if (result.chestItemKey != request.chestItemKey ||
        OrElse(result.requestId, request.requestId) != request.requestId) {
        resolve("response_mismatch", "Chest response did not match the request");
        throw std::runtime_error("Trusted chest response did not match");
    }
}

// The parameters are taken by value because they must live on in the coroutine after the caller's
// statement ends.
Task<ChestDrops> Send(AccountFence fence, ChestOpenRequest request, std::shared_ptr<PendingChestOpen> pending,
                      Origin origin) {
    // Recorded before the request is sent, so an interrupted open leaves an entry to resume from.
    DurablePendingEconomy::Put(kFlow, kAction, request.chestItemKey, request.requestId, ToJsonText(request));
    const Stopwatch latency;
    ChestOpenResult result;
    try {
        result = co_await fence.backend->RequestOpenChest(request);
    } catch (const std::exception& fault) {
        // After an account change the journal is left alone; the same check follows each later
        // wait.
        if (!fence.IsCurrent()) throw;
        DurablePendingEconomy::Resolve(
            kFlow, request.requestId,
            {.errorCode = "transport_exception", .errorMessage = fault.what(), .latencyMs = latency.ElapsedMs()});
        throw;
    }
    if (!fence.IsCurrent()) co_return std::nullopt;
    RequireCommitted(request, result, *pending, latency.ElapsedMs());

    const bool hasSnapshot = result.trustedProfile && result.trustedProfile->success;
    // For the shop a missing snapshot counts as a pending sync; for the inventory only the
    // server's flag does.
    const bool syncPending = result.profileSyncPending || (!hasSnapshot && !origin.appliesSnapshotWhileSyncPending);
    // The shop skips a snapshot while a sync is pending and the inventory still uses it. Either
    // gives way when the upgrade coordinator asks to defer it.
    bool applied =
        hasSnapshot && (!syncPending || origin.appliesSnapshotWhileSyncPending) &&
        !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(*fence.profile, *result.trustedProfile);
    if (applied) {
        fence.profile->ApplyTrustedSnapshot(*result.trustedProfile);
    } else {
        // Without a usable snapshot the profile is fetched again, and the drops depend on that
        // succeeding.
        applied = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
        if (!fence.IsCurrent()) co_return std::nullopt;
    }
    DurablePendingEconomy::Resolve(
        kFlow, request.requestId,
        DurablePendingEconomy::CommittedOutcome(result, latency.ElapsedMs(), applied, syncPending));
    // Thrown before the pending record is cleared, so the next attempt repeats the same id.
    if (!applied) throw std::runtime_error(origin.stillSyncing);

    *pending = {};
    const auto drops = ChestLootRoller::FromServerDrops(result.drops);
    // A repeated request that the server had already handled is not reported as another opening.
    if (!result.alreadyProcessed) {
        AnalyticsTracker::TrackChestOpened(request.chestItemKey, origin.priceGems, Count(drops), origin.source);
    }
    co_return drops;
}

}  // namespace

Task<ChestDrops> Open(const ItemData* chest, std::string source) {
    const AccountFence fence = AccountFence::Capture();
    if (!fence.IsCurrent() || !chest) co_return std::nullopt;
    std::optional<ChestOpenRequest> request;
    // A journal entry takes precedence over the record in memory. It is resumed only if its
    // payload parses, carries the entry's id and names this chest.
    if (const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction)) {
        request = FromJsonText<ChestOpenRequest>(entry->payload);
        if (!request || request->requestId != entry->requestId || request->chestItemKey != chest->itemName) {
            throw std::runtime_error(kAnotherPending);
        }
        *inventoryPending = {entry->requestId, entry->itemId};
    } else {
        // With no journal entry, an id held for a different chest is dropped so that this one gets
        // its own.
        if (inventoryPending->chestKey != chest->itemName) ClearPending();
        request = NewRequest(*inventoryPending, *chest);
    }
    const Origin origin{source, 0, true, "Chest opened. Rewards are still syncing"};
    co_return co_await Send(fence, *request, inventoryPending, origin);
}

Task<ChestDrops> OpenPurchased(const ItemData* chest, int priceGems, std::shared_ptr<PendingChestOpen> pending) {
    const AccountFence fence = AccountFence::Capture();
    if (!fence.IsCurrent() || !chest) co_return std::nullopt;
    if (const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction))
        *pending = {entry->requestId, entry->itemId};
    // Unlike Open, this refuses a different chest instead of replacing the pending one.
    if (!pending->requestId.empty() && pending->chestKey != chest->itemName) throw std::runtime_error(kAnotherPending);
    const Origin origin{"shop", priceGems, false, "Chest opened. Rewards are still syncing."};
    co_return co_await Send(fence, NewRequest(*pending, *chest), pending, origin);
}

// Clears the inventory's record in memory; a journal entry remains and is picked up by the next
// Open.
void ClearPending() { *inventoryPending = {}; }

}  // namespace qv::TrustedChestOpener
