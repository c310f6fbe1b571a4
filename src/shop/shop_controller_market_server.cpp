// The daily gem market on the server: its board, read for the signed-in account only, and its actions (a purchase,
// the gift, a reroll), journalled before they are sent and repeated under the same request id until their answer is
// final. A change of account, backend or profile drops whatever the screen held of the market.
#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strings.h"
#include "core/profile/player_profile.h"
#include "core/profile/trusted_profile_snapshot.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_upgrade_coordinator.h"
#include "engine/ui/ui.h"
#include "shop/shop_controller.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

// Keeps the market board and one pending action in step with the server and with a journal entry
// stored under the two keys below. A load or an action first captures a context, the account fence
// plus a generation number, and after a wait it uses the result only if that context is still
// current. Actions pass through request building, the journal write, sending and settling. The
// tick compares fingerprints of the journal entry and reloads the board when the entry moved. Two
// in-flight flags keep loads and actions from overlapping.
constexpr const char* kFlow = "market";
constexpr const char* kAction = "action";

// One sign is enough: the free flag, the kind in whatever letter case, or the known gift item id.
// An offer of kind "FREEGIFT" with its free flag unset still counts as the gift.
bool IsGift(const DailyMarketOfferResult& offer) {
    return offer.free || EqualsIgnoreCase(offer.kind, "freeGift") || offer.itemId == DailyMarket::MarketFreeGiftItemId;
}

// An empty request id or action in the answer is accepted; only a filled field that differs fails
// the match. For request r1, an answer with id r2 is refused, while one with no id and the same
// action passes.
bool Matches(const DailyMarketResult& answer, const DailyMarketRequest& request) {
    if (!answer.requestId.empty() && answer.requestId != request.requestId) return false;
    return answer.action.empty() || answer.action == request.action;
}

// Feeds the refusal analytics: it tells whether the refused item stands on the board the server
// answered with, counting the gift that travels outside the offer list.
bool ContainsOffer(const DailyMarketResult& answer, const std::string& itemId) {
    return std::ranges::any_of(answer.offers, [&](const auto& offer) { return offer.itemId == itemId; }) ||
           (answer.freeGift && answer.freeGift->itemId == itemId);
}

// A snapshot must be present and successful, and the upgrade coordinator must not ask for it to be
// deferred. Both the board update and the settling of an action ask this question, so they judge
// one answer by the same rule.
bool SnapshotUsable(const DailyMarketResult& answer, const PlayerProfile& profile) {
    return answer.trustedProfile && answer.trustedProfile->success &&
           !OptimisticUpgradeCoordinator::ShouldDeferAuthoritativeSnapshot(profile, *answer.trustedProfile);
}

}  // namespace

// Flattens the parts of the journal entry that change as it is retried, suspended or quarantined
// into one string, so that a plain comparison reveals movement. If only retryCount goes from 1 to
// 2, the text differs; with no entry it is "none".
std::string ShopController::CurrentMarketMutationFingerprint() {
    const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction);
    if (!entry) return "none";
    return Join(
        {entry->requestId, std::to_string(entry->retryCount), entry->lastAttemptClientUtc, entry->nextAttemptClientUtc,
         entry->lastErrorCode, entry->accountSwitchSafeSuspended ? "1" : "0", entry->quarantined ? "1" : "0"},
        "|");
}

// Compares the present services, backend, profile, player and server generation with those the
// market state was built for, and returns true only when it had to start over. Calling it again
// with nothing changed costs no state, which is why the entry points call it freely.
bool ShopController::EnsureMarketOwnerScope() {
    const AccountFence owner = AccountFence::Capture();
    const GameServices* services = GameServices::Instance();
    if (services == _marketOwnerServices && owner.backend.get() == _marketOwnerBackend &&
        owner.profile.get() == _marketOwnerProfile && owner.playerId == _marketOwnerPlayerId &&
        owner.serverGeneration == _marketOwnerAccountGeneration)
        return false;
    // The new generation makes contexts captured earlier fail IsMarketContextCurrent, so an answer
    // still on its way for the former owner is dropped.
    ++_marketStateGeneration;
    _marketOwnerServices = services;
    _marketOwnerBackend = owner.backend.get();
    _marketOwnerProfile = owner.profile.get();
    _marketOwnerPlayerId = owner.playerId;
    _marketOwnerAccountGeneration = owner.serverGeneration;
    ClearPendingMarketAction();
    // The in-flight flags are cleared here because a load or action that finds its context stale
    // returns without touching them; left set, they would block the new owner's market.
    _marketRequestInFlight = _marketInitialLoadInFlight = _marketInitialLoadFailed = _marketServerStateReady = false;
    _dailyMarketDateKey.clear();
    _dailyMarketItems.clear();
    _nextMarketTimerUpdate = 0;
    // This runs after the owner fields are set, since hydration reads _marketOwnerBackend.
    // Observing the fingerprint straight afterwards keeps the next tick from taking the entry just
    // read for a change.
    HydratePendingMarketAction();
    _marketObservedMutationFingerprint = CurrentMarketMutationFingerprint();
    return true;
}

// Returns nothing when there is no backend or profile, when the game is offline, when the player
// id is blank, or when the profile belongs to another player id. The scope is brought up to date
// first, so the context carries the generation that matches the owner.
std::optional<ShopController::MarketContext> ShopController::TryCaptureTrustedMarketContext() {
    EnsureMarketOwnerScope();
    MarketContext context{AccountFence::Capture(), _marketStateGeneration};
    if (!context.fence.backend || GameServices::IsOffline() || !context.fence.profile ||
        IsBlank(context.fence.playerId) || context.fence.profile->playerId != context.fence.playerId)
        return std::nullopt;
    if (!IsMarketContextCurrent(context)) return std::nullopt;
    return context;
}

// Both halves are needed: the fence notices a changed account by itself, while the generation and
// owner pointers tie the context to the state this screen holds. After a wait, callers must test
// their own reference first, because this is a member call.
bool ShopController::IsMarketContextCurrent(const MarketContext& context) const {
    return IsAlive() && context.stateGeneration == _marketStateGeneration && context.fence.IsCurrent() &&
           context.fence.profile.get() == _marketOwnerProfile && context.fence.backend.get() == _marketOwnerBackend;
}

void ShopController::ClearPendingMarketAction() {
    _pendingMarketRequestId.clear();
    _pendingMarketAction.clear();
    _pendingMarketItemId.clear();
}

// Copies the journal entry into the three pending fields and reports whether one of them changed.
// Without an entry, with the local market or with no backend, the fields become empty, so the
// journal overrules what the screen remembered.
bool ShopController::HydratePendingMarketAction() {
    std::string requestId, action, itemId;
    const auto entry = UsesLocalMarketBackend() || !_marketOwnerBackend
                           ? std::nullopt
                           : DurablePendingEconomy::GetPending(kFlow, kAction);
    if (entry) {
        requestId = entry->requestId;
        const auto request = FromJsonText<DailyMarketRequest>(entry->payload);
        // A payload that cannot be parsed, or that carries another request id, still leaves the
        // entry's id in place with the action "recovering" and no item. The screen thus keeps
        // showing a pending action instead of none.
        action = request && request->requestId == requestId ? request->action : "recovering";
        itemId = request && request->requestId == requestId ? request->itemId : "";
    }
    const bool changed =
        requestId != _pendingMarketRequestId || action != _pendingMarketAction || itemId != _pendingMarketItemId;
    _pendingMarketRequestId = requestId;
    _pendingMarketAction = action;
    _pendingMarketItemId = itemId;
    return changed;
}

void ShopController::RefreshMarketActionFeedback() {
    RefreshGemPurchaseButtons();
    RefreshMarketPanel();
}

// Rebuilds the market tab after the gift's state changed; on other tabs only the header is
// refreshed. While an optimistic gift is pending the board is kept and no load starts, since
// LoadTrustedMarket and ApplyTrustedMarketResponse refuse to work in that state too.
void ShopController::HandleDailyMarketGiftStateChanged() {
    if (!IsAlive() || !GetNode().IsActiveInHierarchy()) return;
    EnsureMarketOwnerScope();
    RefreshHeader();
    if (_currentTab != ShopCategory::Market) return;
    if (!HasPendingOptimisticMarketGift()) DropServerBoard();
    Populate(false);
    RefreshMarketPanel();
    if (!HasPendingOptimisticMarketGift()) LoadTrustedMarket();
}

// Leaves the board neither ready nor failed, which is the state in which the tick starts a load.
// The in-flight flag is left alone because a running load still owns it and clears it itself.
void ShopController::DropServerBoard() {
    _dailyMarketDateKey.clear();
    _dailyMarketItems.clear();
    _marketInitialLoadFailed = _marketServerStateReady = false;
}

// Setting the failed flag stops the tick from trying again on its own; the player's tap does that.
// The flags are set before Populate so that a rebuilt tab can show the retry text rather than the
// loading text.
void ShopController::MarkMarketBackendUnavailable() {
    _dailyMarketDateKey.clear();
    _dailyMarketItems.clear();
    _marketInitialLoadInFlight = _marketServerStateReady = false;
    _marketInitialLoadFailed = true;
    if (_currentTab == ShopCategory::Market) Populate(false);
    RefreshMarketPanel();
    Toast::Show("Daily market unavailable. Tap to retry.", 3.5f);
}

void ShopController::RetryTrustedMarketLoad() {
    // LoadTrustedMarket would return silently in this case, so the player is told here why the tap
    // starts nothing.
    if (_marketInitialLoadInFlight) return Toast::Show("Market is already refreshing.", 2.0f);
    LoadTrustedMarket();
}

void ShopController::ShowMarketLoadingState() {
    // A retry in progress counts as loading even if an earlier attempt failed, and the card gets
    // its retry button only in the failed state.
    const bool failed = _marketInitialLoadFailed && !_marketInitialLoadInFlight;
    Widget loading = contentContainer.Add("MarketLoading").Preferred({560, 220}).MinSize({560, 220});
    loading.Text(
        failed ? "OFFERS UNAVAILABLE\n<size=70%>TAP TO RETRY</size>" : "Loading offers...",
        {.size = 32, .bold = true, .color = failed ? Color{1, 0.86f, 0.48f, 1} : Color{0.86f, 0.82f, 0.92f, 1}});
    if (failed) loading.Button(this, &ShopController::RetryTrustedMarketLoad);
}

// Watches the journal for changes made outside this screen and starts the load when the board is
// neither ready, loading nor failed. During a request the pending fields are left alone, because
// RunTrustedMarketAction reads the journal again when it ends.
void ShopController::MarketServerTick() {
    const std::string fingerprint = CurrentMarketMutationFingerprint();
    const bool hydrated = !_marketRequestInFlight && HydratePendingMarketAction();
    const bool moved = fingerprint != _marketObservedMutationFingerprint;
    _marketObservedMutationFingerprint = fingerprint;
    if (!_marketRequestInFlight && (moved || hydrated)) {
        // If a load is running at this point, LoadTrustedMarket returns at once. That load then
        // finds a different fingerprint and discards its answer, and since the board is neither
        // ready nor failed, a later tick loads it anew.
        DropServerBoard();
        Populate(false);
        LoadTrustedMarket();
        RefreshMarketActionFeedback();
    }
    if (!_marketServerStateReady && !_marketInitialLoadInFlight && !_marketInitialLoadFailed &&
        !_marketRequestInFlight && GameServices::ActiveBackend())
        LoadTrustedMarket();
}

// Fetches the board for the current context and shows it. It does nothing with the local market,
// during a pending optimistic gift, or while another load or an action is running, so it may be
// called without checking first.
Task<> ShopController::LoadTrustedMarket() {
    EnsureMarketOwnerScope();
    if (UsesLocalMarketBackend() || HasPendingOptimisticMarketGift() || _marketInitialLoadInFlight ||
        _marketRequestInFlight)
        co_return;
    const std::optional<MarketContext> context = TryCaptureTrustedMarketContext();
    if (!context) {
        MarkMarketBackendUnavailable();
        co_return;
    }
    // Remembered before the request so that an answer which crossed a journal change can be
    // recognised. Such a board might not reflect the action, so it is not applied, and clearing
    // the failed flag lets the tick fetch another.
    const std::string fingerprint = CurrentMarketMutationFingerprint();
    _marketInitialLoadInFlight = true;
    _marketInitialLoadFailed = false;
    RefreshMarketActionFeedback();
    if (_currentTab == ShopCategory::Market && !_marketServerStateReady) Populate(false);
    const Ref<ShopController> self(this);
    try {
        const DailyMarketResult answer = co_await context->fence.backend->GetDailyMarket();
        if (self && IsMarketContextCurrent(*context) && !HasPendingOptimisticMarketGift()) {
            if (fingerprint != CurrentMarketMutationFingerprint()) {
                _marketInitialLoadFailed = false;
            } else if (!(answer.success && ApplyTrustedMarketResponse(answer, context->fence.profile.get()))) {
                // A failed refresh counts as a failure only if there is no board to fall back on;
                // with one already shown, the player sees the toast and keeps the old offers.
                _marketInitialLoadFailed = !_marketServerStateReady;
                Toast::Show(OrElse(answer.message, "Daily market could not refresh."), 3.0f);
            } else {
                if (_currentTab == ShopCategory::Market) Populate(true);
                RefreshHeader();
                RefreshMarketPanel();
            }
        }
    } catch (const std::exception& fault) {
        if (self && IsMarketContextCurrent(*context)) {
            _marketInitialLoadFailed = !_marketServerStateReady;
            Log::Warning("[Shop] Daily market load failed: {}", fault.what());
            Toast::Show("Daily market unavailable. Tap to retry.", 3.5f);
        }
    }
    // With a stale context the flags belong to the new owner, whose own load may be running, so
    // this one must leave without clearing them.
    if (!self || !IsMarketContextCurrent(*context)) co_return;
    _marketInitialLoadInFlight = false;
    if (_currentTab == ShopCategory::Market && !_marketServerStateReady) Populate(false);
    RefreshMarketActionFeedback();
}

// Turns an answer into the cards of the board: the gift first, then the ordinary offers in server
// order. Returns false and keeps the present cards when a gift is pending or no ordinary offer is
// left.
bool ShopController::ApplyTrustedMarketResponse(const DailyMarketResult& answer, PlayerProfile* profile) {
    if (HasPendingOptimisticMarketGift()) return false;
    // The snapshot goes in before the offers are counted, so an answer without a board can still
    // update the profile. The cards built below also read the profile for the gift's reward and
    // for what was bought.
    if (profile && SnapshotUsable(answer, *profile)) profile->ApplyTrustedSnapshot(*answer.trustedProfile, true, false);
    std::optional<DailyMarketOfferResult> gift = answer.freeGift;
    std::vector<const DailyMarketOfferResult*> taken;
    for (const DailyMarketOfferResult& offer : answer.offers) {
        // The separately sent gift wins over gifts in the list, and of those only the first is
        // used. Offers A, gift G, A, one without an id, and B give the board G, A, B.
        if (IsGift(offer)) {
            if (!gift) gift = offer;
        } else if (!offer.itemId.empty() &&
                   std::ranges::none_of(taken, [&](const auto* other) { return other->itemId == offer.itemId; })) {
            taken.push_back(&offer);
        }
    }
    if (taken.empty()) return false;
    _dailyMarketItems.clear();
    _dailyMarketOffers.clear();
    MarketOffer giftOffer;
    if (gift) {
        _dailyMarketItems.push_back(CreateTrustedMarketOffer(*gift, profile));
    } else if (DailyMarket::BuildMarketGiftOffer(profile, giftOffer)) {
        _dailyMarketItems.push_back(MarketCard(giftOffer));
    }
    for (const DailyMarketOfferResult* offer : taken)
        _dailyMarketItems.push_back(CreateTrustedMarketOffer(*offer, profile));
    _marketServerStateReady = true;
    // The prefix marks the key as coming from a server board; seed 42 gives "server:42".
    _dailyMarketDateKey = "server:" + std::to_string(answer.seed);
    return true;
}

// Builds a card from a server offer, with the profile filling in what the server does not settle.
// Negative quantities and prices become 0, and a missing name falls back to "Daily Gift" or the
// item id.
std::shared_ptr<ShopItemData> ShopController::CreateTrustedMarketOffer(const DailyMarketOfferResult& server,
                                                                       const PlayerProfile* profile) const {
    const bool gift = IsGift(server);
    MarketOffer offer{.itemId = server.itemId,
                      .displayName = OrElse(server.displayName, gift ? "Daily Gift" : server.itemId),
                      .quantity = std::max(0, server.quantity),
                      .priceGems = std::max(0, server.priceGems),
                      .rewardItemKey = server.rewardItemKey,
                      .freeGift = gift,
                      .soldOut = server.soldOut || server.claimed};
    if (gift && profile) {
        // The gift's reward key comes from the profile even if the server sent one, but its amount
        // does so only when the server's is below 1. A quantity of -3 is first raised to 0 and
        // then replaced; a quantity of 5 stays.
        offer.rewardItemKey = profile->dailyMarketFreeRewardKey;
        if (offer.quantity < 1) offer.quantity = profile->dailyMarketFreeRewardAmount;
    }
    if (EqualsIgnoreCase(server.kind, "heroShard")) offer.rewardHeroShardName = server.rewardHeroShardName;
    offer.icon = DailyMarket::OfferIcon(offer);
    offer.iconScale = offer.IsHeroShards()                                            ? 1.05f
                      : gift && offer.rewardItemKey == DailyMarket::MarketGiftGoldKey ? 1.12f
                                                                                      : 1;
    // The profile can only add to the sold-out state: an offer the server calls sold out or
    // claimed stays so whatever the profile says.
    if (!offer.soldOut && profile) offer.soldOut = DailyMarket::IsMarketOfferBought(*profile, offer);
    std::shared_ptr<ShopItemData> card = MarketCard(offer);
    if (!server.valueText.empty()) card->valueText = server.valueText;
    return card;
}

// Carries one action from the busy check to its answer. The caller gets a result only when the
// action succeeded and the profile is up to date; an empty result also covers a committed action
// whose rewards have yet to sync.
Task<std::optional<DailyMarketResult>> ShopController::RunTrustedMarketAction(std::string action, std::string itemId) {
    // The scope must be current before the busy check, or flags left by the former owner would
    // turn the action away.
    EnsureMarketOwnerScope();
    if (MarketIsBusy()) co_return std::nullopt;
    const std::optional<MarketContext> context = TryCaptureTrustedMarketContext();
    if (!context) {
        MarkMarketBackendUnavailable();
        co_return std::nullopt;
    }
    const std::optional<DailyMarketRequest> request = MarketRequestFor(action, itemId);
    if (!request) co_return std::nullopt;
    // Written before sending, so an interruption after this point still leaves the request id to
    // repeat. The fingerprint is taken again right after, or the tick would see this screen's own
    // entry as a foreign change.
    DurablePendingEconomy::Put(kFlow, kAction, request->action + ":" + request->itemId, request->requestId,
                               ToJsonText(*request));
    _marketObservedMutationFingerprint = CurrentMarketMutationFingerprint();
    const Stopwatch latency;
    // Read now because the answer's snapshot may replace the profile's seed, and the refusal
    // analytics compare the seed the client had with the server's.
    const int clientSeed = context->fence.profile->dailyMarketSeed;
    _marketRequestInFlight = true;
    RefreshMarketActionFeedback();
    const Ref<ShopController> self(this);
    const std::optional<DailyMarketResult> outcome =
        co_await SendTrustedMarketAction(*context, *request, clientSeed, latency);
    if (!self || !IsMarketContextCurrent(*context)) co_return std::nullopt;
    _marketRequestInFlight = false;
    // Settling may have removed, kept or altered the entry, so the pending fields are read from
    // the journal again instead of being trusted from before the request.
    HydratePendingMarketAction();
    _marketObservedMutationFingerprint = CurrentMarketMutationFingerprint();
    RefreshMarketActionFeedback();
    co_return outcome;
}

bool ShopController::MarketIsBusy() const {
    if (_marketInitialLoadInFlight) {
        Toast::Show("Market is still refreshing.", 2.0f);
        return true;
    }
    if (_marketRequestInFlight) {
        Toast::Show("Market action is already processing.", 2.0f);
        return true;
    }
    return false;
}

// The journal's pending action is the one to send again; any other action waits for it.
std::optional<DailyMarketRequest> ShopController::MarketRequestFor(const std::string& action,
                                                                   const std::string& itemId) {
    std::optional<DailyMarketRequest> request;
    if (!AdoptJournaledMarketRequest(request)) return std::nullopt;
    // With an action pending for item X, a request for item Y is refused, while the same action on
    // X goes on under the old id. A new id is made only when nothing is pending.
    if (!_pendingMarketRequestId.empty() && (_pendingMarketAction != action || _pendingMarketItemId != itemId)) {
        Toast::Show("Retry the pending market action first.", 3.0f);
        return std::nullopt;
    }
    if (_pendingMarketRequestId.empty()) {
        _pendingMarketRequestId = Guid::New();
        _pendingMarketAction = action;
        _pendingMarketItemId = itemId;
    }
    if (!request)
        request = DailyMarketRequest{.requestId = _pendingMarketRequestId, .action = action, .itemId = itemId};
    return request;
}

// Takes the journal's pending market request, if there is one, for the screen's; false when it cannot be read.
bool ShopController::AdoptJournaledMarketRequest(std::optional<DailyMarketRequest>& request) {
    const auto entry = DurablePendingEconomy::GetPending(kFlow, kAction);
    if (!entry) return true;
    request = FromJsonText<DailyMarketRequest>(entry->payload);
    if (!request || request->requestId != entry->requestId) {
        Toast::Show("The previous market action is being recovered.", 3.5f);
        return false;
    }
    _pendingMarketRequestId = request->requestId;
    _pendingMarketAction = request->action;
    _pendingMarketItemId = request->itemId;
    return true;
}

// Sends the journaled request and settles its answer; a broken connection leaves it journaled for a retry.
Task<std::optional<DailyMarketResult>> ShopController::SendTrustedMarketAction(MarketContext context,
                                                                               DailyMarketRequest request,
                                                                               int clientSeed, Stopwatch latency) {
    const Ref<ShopController> self(this);
    try {
        const DailyMarketResult answer = co_await context.fence.backend->RequestDailyMarketAction(request);
        if (self && IsMarketContextCurrent(context))
            co_return co_await SettleTrustedMarketAnswer(context, request, answer, clientSeed, latency);
    } catch (const std::exception& fault) {
        if (self && IsMarketContextCurrent(context)) {
            // The exception does not tell whether the server carried the action out, so the
            // pending id is not cleared and a retry goes out as the same request.
            DurablePendingEconomy::Resolve(
                kFlow, request.requestId,
                {.errorCode = "transport_exception", .errorMessage = fault.what(), .latencyMs = latency.ElapsedMs()});
            Log::Warning("[Shop] Trusted market action failed: {}", fault.what());
            Toast::Show("Connection interrupted. Retry the market action.", 3.5f);
        }
    }
    co_return std::nullopt;
}

// Decides what an answer means for the journal. A mismatched one is recorded as an error and never
// reaches the board or profile; a refusal is handed on; a success is committed once it is known
// whether the profile has caught up.
Task<std::optional<DailyMarketResult>> ShopController::SettleTrustedMarketAnswer(MarketContext context,
                                                                                 DailyMarketRequest request,
                                                                                 DailyMarketResult answer,
                                                                                 int clientSeed, Stopwatch latency) {
    if (!Matches(answer, request)) {
        DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                       {.errorCode = "response_mismatch",
                                        .errorMessage = "Market response did not match the request",
                                        .latencyMs = latency.ElapsedMs()});
        Toast::Show("Market status is being reconciled.", 3.5f);
        co_return std::nullopt;
    }
    PlayerProfile* profile = context.fence.profile.get();
    const bool applied = ApplyTrustedMarketResponse(answer, profile);
    if (applied && _currentTab == ShopCategory::Market) Populate(true);
    RefreshHeader();
    RefreshMarketPanel();
    if (!answer.success) {
        HandleTrustedMarketRefusal(request, answer, clientSeed, applied, latency);
        co_return std::nullopt;
    }
    bool upToDate = SnapshotUsable(answer, *profile);
    // The action succeeded but its snapshot cannot be used, so the profile is fetched separately.
    // If the owner changes during that wait, the function leaves without resolving the entry.
    if (!upToDate) {
        upToDate = co_await GameServices::Instance()->RefreshTrustedProfileAsync(true);
        if (!IsMarketContextCurrent(context)) co_return std::nullopt;
    }
    DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                   {.committed = true,
                                    .alreadyProcessed = answer.alreadyProcessed,
                                    .profileSyncPending = answer.profileSyncPending || !upToDate,
                                    .errorCode = answer.errorCode,
                                    .errorMessage = answer.message,
                                    .latencyMs = latency.ElapsedMs(),
                                    .retainAfterCommit = !upToDate});
    if (!upToDate) {
        Toast::Show("Market action complete. Rewards will sync automatically.", 4.0f);
        co_return std::nullopt;
    }
    ClearPendingMarketAction();
    co_return answer;
}

void ShopController::HandleTrustedMarketRefusal(const DailyMarketRequest& request, const DailyMarketResult& answer,
                                                int clientSeed, bool applied, const Stopwatch& latency) {
    // Only an answer with neither code nor message counts as empty; a message alone is recorded as
    // it came. An empty answer says nothing about the outcome, so it never clears the pending
    // action below.
    const bool empty = answer.errorCode.empty() && answer.message.empty();
    DurablePendingEconomy::Resolve(kFlow, request.requestId,
                                   {.errorCode = empty ? "empty_response" : answer.errorCode,
                                    .errorMessage = empty ? "Empty server response" : answer.message,
                                    .latencyMs = latency.ElapsedMs()});
    if (answer.errorCode != "retryable") {
        AnalyticsTracker::Track("market_action_rejected",
                                {{"action", request.action},
                                 {"item_id", request.itemId},
                                 {"error_code", OrElse(answer.errorCode, "market_failed")},
                                 {"request_id", request.requestId},
                                 {"client_market_seed", clientSeed},
                                 {"server_market_seed", answer.seed},
                                 {"server_offer_present", ContainsOffer(answer, request.itemId)},
                                 {"authoritative_board_applied", applied}});
    }
    // The friendlier text needs both a new board on screen and a code that blames the old one;
    // otherwise the server's own message is shown, or the fallback if it has none.
    const bool boardMoved = applied && (answer.errorCode == "invalid_offer" || answer.errorCode == "market_refreshed");
    Toast::Show(boardMoved ? "Market updated. Please try again."
                           : OrElse(answer.message, "Market action could not be verified."),
                3.5f);
    // The pending action is forgotten only when the refusal is known to have changed nothing. In
    // other cases the id stays, so a retry repeats the request instead of starting a second one.
    if (!empty && DurablePendingEconomy::IsDefinitiveNoChange(answer.errorCode, answer.message))
        ClearPendingMarketAction();
}

}  // namespace qv
