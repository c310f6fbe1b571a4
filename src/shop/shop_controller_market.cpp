// The daily gem market's tab: its board as shop cards, its refresh panel, and its sales on the device. The server's
// side of the same is in shop_controller_market_server.cpp; the rules of both are DailyMarket's.
#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "shop/rules/shop_purchase_rules.h"
#include "shop/shop_controller.h"
#include "shop/shop_item_card.h"
#include "ui/common/confirm_popup.h"
#include "ui/common/locked_button.h"
#include "ui/common/toast.h"

namespace qv {
namespace {

constexpr Color kMarketText{0.96f, 0.93f, 0.82f, 1};
// Takes the price from the rules' constant, so the label follows the amount the device refresh
// charges.
const std::string kRefreshLabel = fmt::format("REFRESH {}", DailyMarket::ManualMarketRefreshCostGems);

// May give null, so callers test it. Ask again after a co_await instead of keeping the pointer,
// because the account can change in between.
PlayerProfile* CurrentProfile() { return GameServices::Player().get(); }

// The market day is the server's when it keeps the market, so its clock tells the time left.
DateTime MarketNow(const PlayerProfile* profile) {
    if (profile && !ShopController::UsesLocalMarketBackend()) {
        if (const std::optional<DateTime> server = profile->TryGetTrustedServerUtc()) return *server;
    }
    // The device clock is used when the device keeps the market, when there is no profile, and
    // when the server's time is not known.
    return Clock::UtcNow();
}

// The widget converts on return to a Ref to the Text component just added to it, which is why
// callers wrap the result in Widget again for layout.
Ref<Text> NewMarketText(Widget parent, const char* name, const std::string& text, float size, Align align) {
    Widget widget = parent.Add(name);
    widget.Text(text, {.size = size, .bold = true, .color = kMarketText, .align = align, .minSize = 16});
    return widget;
}

}  // namespace

// Turns a rules offer into the form the shop cards draw. The card is a separate object, so
// changing its sold-out mark leaves the offer as it was.
std::shared_ptr<ShopItemData> ShopController::MarketCard(const MarketOffer& offer) {
    auto card = std::make_shared<ShopItemData>();
    card->itemId = offer.itemId;
    card->displayName = offer.displayName;
    card->category = ShopCategory::Market;
    card->icon = offer.icon;
    card->iconScale = offer.iconScale;
    card->priceGems = offer.priceGems;
    card->marketFreeGift = offer.freeGift;
    card->marketOfferSoldOut = offer.soldOut;
    // A quantity of 5 reads "x5" on an ordinary offer; a gift gets its wording from the market
    // rules.
    card->valueText = offer.freeGift ? DailyMarket::MarketGiftValueText(offer.rewardItemKey, offer.quantity)
                                     : "x" + Grouped(offer.quantity);
    // Exactly one kind of reward is filled in. Gold arrives as a special item key, so it has to be
    // caught before the last branch, which would otherwise list it as an inventory item.
    if (offer.IsHeroShards()) {
        card->rewardHeroShardName = offer.rewardHeroShardName;
        card->rewardHeroShardAmount = offer.quantity;
    } else if (offer.rewardItemKey == DailyMarket::MarketGiftGoldKey) {
        card->rewardGold = offer.quantity;
    } else {
        card->rewardItemKey = offer.rewardItemKey;
        card->rewardItemAmount = offer.quantity;
    }
    return card;
}

// The instance is tested first, so with no services this is false and IsOffline is not called.
// False therefore does not prove that a server can be reached; PerformMarketPurchase checks for a
// backend separately.
bool ShopController::UsesLocalMarketBackend() { return GameServices::Instance() && GameServices::IsOffline(); }

const std::vector<std::shared_ptr<ShopItemData>>& ShopController::GetDailyMarketItems() {
    EnsureMarketOwnerScope();
    PlayerProfile* profile = CurrentProfile();
    // With a server market the cards are returned as they stand. Rolling the day or building a
    // board from the device clock here could contradict the server.
    if (!UsesLocalMarketBackend()) return _dailyMarketItems;
    const DateTime now = Clock::UtcNow();
    // Runs before the cache key is computed, so the key and the board describe the day just begun.
    // The state is saved only when it changed.
    if (profile && DailyMarket::EnsureDailyMarketState(profile, now, true)) SaveProfile(*profile);
    const std::string cache =
        DailyMarket::MarketStateKey(profile, now) + ":" + DailyMarket::MarketFreeGiftCacheKey(profile);
    // A change in either half of the key rebuilds the cards, and so does an empty list. That is
    // why other methods can force a rebuild by clearing the key or the items.
    if (cache != _dailyMarketDateKey || _dailyMarketItems.empty()) {
        _dailyMarketDateKey = cache;
        _dailyMarketItems.clear();
        for (const MarketOffer& offer : DailyMarket::BuildBoard(profile, HeroDatabase::AllHeroes(), now)) {
            _dailyMarketOffers[offer.itemId] = offer;
            _dailyMarketItems.push_back(MarketCard(offer));
        }
    }
    // Sold-out marks are renewed on every call, outside the cache. A device purchase does not
    // clear the cache key, so this loop is what marks the bought card when the board is reused.
    for (const auto& card : _dailyMarketItems) {
        const auto found = _dailyMarketOffers.find(card->itemId);
        if (profile && found != _dailyMarketOffers.end())
            card->marketOfferSoldOut = DailyMarket::IsMarketOfferBought(*profile, found->second);
    }
    return _dailyMarketItems;
}

const MarketOffer* ShopController::FindMarketOffer(const std::string& itemId) const {
    const auto found = _dailyMarketOffers.find(itemId);
    return found == _dailyMarketOffers.end() ? nullptr : &found->second;
}

Task<> ShopController::PerformMarketPurchase(const ShopItemData* offer) {
    const bool changed = EnsureMarketOwnerScope();
    if (!offer) co_return;
    if (changed) {
        Populate(false);
        // Not awaited, so the message below shows without waiting for the new board.
        if (!UsesLocalMarketBackend()) LoadTrustedMarket();
        Toast::Show("Account changed. Market is refreshing.", 2.5f);
        co_return;
    }
    // Has to come before the choice of path: without services UsesLocalMarketBackend is false, and
    // the purchase would go on to the server path with nothing to send it to.
    if (!GameServices::Instance() || !GameServices::ActiveBackend()) {
        MarkMarketBackendUnavailable();
        co_return;
    }
    if (UsesLocalMarketBackend()) {
        PerformDeviceMarketPurchase(*offer);
        co_return;
    }
    co_await PerformServerMarketPurchase(offer);
}

Task<> ShopController::PerformServerMarketPurchase(const ShopItemData* offer) {
    // Compares addresses only and reads nothing through offer, which may point to a card of a
    // board already replaced. The fields of offer are read only after this test has passed.
    const bool listed = std::ranges::any_of(_dailyMarketItems, [&](const auto& card) { return card.get() == offer; });
    if (!CurrentProfile()) {
        MarkMarketBackendUnavailable();
        co_return;
    }
    if (!_marketServerStateReady || !listed) {
        Toast::Show("Market updated. Please try again.", 2.5f);
        Populate(false);
        co_return;
    }
    // A gift normally goes through the outbox. If a claim_gift request is already pending, it
    // falls through to RunTrustedMarketAction below, so that the pending claim is retried and no
    // second one is queued beside it.
    if (offer->marketFreeGift) {
        // Comes before the test because it can fill _pendingMarketAction, which the next line
        // reads.
        HydratePendingMarketAction();
        if (_pendingMarketAction != "claim_gift") {
            ClaimGiftThroughOutbox(*CurrentProfile());
            co_return;
        }
    }
    // The card may go with the board that the answer brings.
    const ShopItemData card = *offer;
    // Becomes empty if the screen is destroyed during the wait. It is tested before any member is
    // used again.
    const Ref<ShopController> self(this);
    const auto answer = co_await RunTrustedMarketAction(card.marketFreeGift ? "claim_gift" : "buy",
                                                        card.marketFreeGift ? "" : card.itemId);
    if (!self || !answer) co_return;
    TrackServerMarketSale(card, *answer);
    Toast::Show(card.marketFreeGift ? "Daily gift claimed" : "Purchased " + card.displayName, 1.8f);
}

void ShopController::ClaimGiftThroughOutbox(PlayerProfile& profile) {
    const DailyMarketResult answer = OptimisticClaimCoordinator::ClaimDailyMarketGiftInstant(profile);
    if (!answer.success) {
        // The coordinator's own message is preferred; the fixed text covers an empty one.
        Toast::Show(OrElse(answer.message, "Daily gift could not be queued."), 3.0f);
        return RefreshMarketActionFeedback();
    }
    RefreshHeader();
    Populate(false);
    RefreshMarketPanel();
    Toast::Show("Daily gift claimed", 1.8f);
}

void ShopController::TrackServerMarketSale(const ShopItemData& card, const DailyMarketResult& answer) {
    // An answer to a repeated request describes a sale that already went through, so tracking it
    // would count the sale twice.
    if (answer.alreadyProcessed) return;
    const PlayerProfile* profile = CurrentProfile();
    if (answer.spentGems > 0 && profile) {
        // The profile already holds the balance after the sale, so the earlier one is worked back
        // from it: 70 gems left after spending 30 gives 100 before.
        AnalyticsTracker::TrackCurrency("gems_spent", "gems", answer.spentGems, profile->gems + answer.spentGems,
                                        profile->gems, "daily_market", card.itemId, "");
    }
    if (card.marketFreeGift) {
        AnalyticsTracker::TrackShopPurchase("market_free_gift_claimed", card, "daily_market_free", answer.spentGems);
    } else {
        AnalyticsTracker::TrackShopPurchase("market_item_purchased", card, "daily_market", answer.spentGems);
    }
}

void ShopController::PerformDeviceMarketPurchase(const ShopItemData& card) {
    PlayerProfile* profile = CurrentProfile();
    if (!profile) return;
    // If the day has rolled over since the card was drawn, nothing is sold. The player sees the
    // new board and chooses again, instead of paying for an offer from the day before.
    if (DailyMarket::EnsureDailyMarketState(profile, Clock::UtcNow(), true)) {
        SaveProfile(*profile);
        Populate(true);
        return RefreshMarketPanel();
    }
    // The gift leaves here because it has its own claim path and is not bought through BuyOffer.
    if (card.marketFreeGift) return ClaimMarketFreeGift(*profile);
    const MarketOffer* offer = FindMarketOffer(card.itemId);
    if (!offer) return Populate(true);
    // Read before BuyOffer takes the payment, since analytics needs the balance on both sides of
    // the sale.
    const int64_t gemsBefore = profile->gems;
    const std::string outcome = DailyMarket::BuyOffer(*profile, *offer);
    if (outcome == "already_bought") {
        Toast::Show("Already bought today", 2.0f);
        return Populate(true);
    }
    // Nothing on the board has changed in this case, so it is not redrawn, unlike the other
    // refusals.
    if (outcome == "not_enough_gems") return Toast::Show("Not enough gems", 2.0f);
    if (outcome != "ok") {
        Log::Warning("[Shop] The market refused {}: {}", card.itemId, outcome);
        Toast::Show(ShopPurchaseRules::RefusalMessage(outcome), 2.0f);
        return Populate(true);
    }
    AnalyticsTracker::TrackCurrency("gems_spent", "gems", offer->priceGems, gemsBefore, profile->gems, "daily_market",
                                    card.itemId, "");
    AnalyticsTracker::TrackShopPurchase("market_item_purchased", card, "daily_market", offer->priceGems);
    SaveProfile(*profile);
    RefreshHeader();
    Populate(true);
    RefreshMarketPanel();
    Toast::Show("Purchased " + card.displayName, 1.8f);
}

void ShopController::ClaimMarketFreeGift(PlayerProfile& profile) {
    MarketOffer gift;
    // The second call also fills gift, and it must run before ClaimGift marks the gift as taken.
    // Everything after the claim reads this local copy.
    if (!DailyMarket::HasClaimableDailyMarketGift(&profile) || !DailyMarket::BuildMarketGiftOffer(&profile, gift)) {
        Toast::Show("Daily gift already claimed", 1.8f);
        Populate(true);
        return RefreshMarketPanel();
    }
    const int64_t goldBefore = profile.gold;
    DailyMarket::ClaimGift(profile);
    const std::shared_ptr<ShopItemData> card = MarketCard(gift);
    const bool gold = card->rewardGold > 0;
    const std::string stateKey = DailyMarket::MarketStateKey(&profile, Clock::UtcNow());
    AnalyticsTracker::TrackShopPurchase("market_free_gift_claimed", *card, "daily_market_free", 0);
    AnalyticsTracker::TrackRewardClaimed("daily_market_free", gold ? "Gold" : "Item", gift.rewardItemKey, gift.quantity,
                                         stateKey);
    if (gold) {
        AnalyticsTracker::TrackCurrencyEarned("gold", gift.quantity, "daily_market_free", profile.gold);
    } else if (!gift.rewardItemKey.empty() && gift.quantity > 0) {
        AnalyticsTracker::TrackItemEarned(gift.rewardItemKey, gift.quantity, "daily_market_free");
    }
    // Forces the cards to be rebuilt on the next read, so the gift card is drawn from the claimed
    // state.
    _dailyMarketDateKey.clear();
    SaveProfile(profile);
    Populate(true);
    RefreshMarketPanel();
    if (gold && goldText) {
        // Uses the measured change in the balance: going from 1000 to 1500 gold plays the effect
        // for 500.
        PlayGoldEffect(*card, static_cast<int>(profile.gold - goldBefore));
    } else {
        RefreshHeader();
    }
    Toast::Show("Claimed +" + DailyMarket::MarketGiftLabel(gift.rewardItemKey, gift.quantity), 2.2f);
}

void ShopController::ShowMarketRefreshConfirm() {
    // A pending refresh is let through, because confirming again is how the player retries it. A
    // pending purchase or gift claim has to be settled first.
    if (_marketRequestInFlight || (HasPendingMarketAction() && _pendingMarketAction != "refresh")) {
        return Toast::Show("Retry the pending market action first.", 2.5f);
    }
    ConfirmPopup::Show({.title = "Refresh Market",
                        .message = fmt::format("Reroll all market offers now for {} gems. Your current daily gift and "
                                               "daily refresh timer remain unchanged.",
                                               DailyMarket::ManualMarketRefreshCostGems),
                        .confirmLabel = "Refresh",
                        .onConfirm = [self = Ref<ShopController>(this)] {
                            // The popup can outlive the shop screen, so the Ref is tested before
                            // the refresh starts.
                            if (self) self->TryManualMarketRefresh();
                        }});
}

Task<> ShopController::TryManualMarketRefresh() {
    // Checked again here because the account may have changed while the confirmation was open. The
    // gems of the new account must not pay for a refresh confirmed under the old one.
    if (EnsureMarketOwnerScope()) {
        Populate(false);
        if (!UsesLocalMarketBackend()) LoadTrustedMarket();
        Toast::Show("Account changed. Market is refreshing.", 2.5f);
        co_return;
    }
    if (!GameServices::ActiveBackend()) {
        MarkMarketBackendUnavailable();
        co_return;
    }
    if (UsesLocalMarketBackend()) {
        PerformDeviceMarketRefresh();
        co_return;
    }
    const Ref<ShopController> self(this);
    const auto answer = co_await RunTrustedMarketAction("refresh", "");
    // The order matters: the screen is tested first, then the answer, and only then is the answer
    // read. A repeated answer is left out of the analytics.
    if (!self || !answer || answer->alreadyProcessed) co_return;
    if (const PlayerProfile* profile = CurrentProfile(); answer->spentGems > 0 && profile) {
        AnalyticsTracker::TrackCurrency("gems_spent", "gems", answer->spentGems, profile->gems + answer->spentGems,
                                        profile->gems, "market_refresh", {}, "");
    }
    AnalyticsTracker::Track("market_refreshed", {{"manual", true}, {"cost_gems", answer->spentGems}});
}

void ShopController::PerformDeviceMarketRefresh() {
    PlayerProfile* profile = CurrentProfile();
    if (!profile) return;
    const int64_t gemsBefore = profile->gems;
    if (DailyMarket::Refresh(*profile, Clock::UtcNow()) != "ok") {
        Toast::Show("Not enough gems", 2.0f);
        return RefreshMarketPanel();
    }
    const int cost = DailyMarket::ManualMarketRefreshCostGems;
    AnalyticsTracker::TrackCurrency("gems_spent", "gems", cost, gemsBefore, profile->gems, "market_refresh", {}, "");
    AnalyticsTracker::Track("market_refreshed", {{"manual", true}, {"cost_gems", cost}});
    // The cards are discarded with the key, so the next read builds the rerolled board. Saving
    // follows, before the screen is redrawn.
    _dailyMarketDateKey.clear();
    _dailyMarketItems.clear();
    SaveProfile(*profile);
    RefreshHeader();
    Populate(true);
    RefreshMarketPanel();
}

void ShopController::EnsureMarketRefreshPanel() {
    // Can be called repeatedly: once the panel exists it does nothing, and without a content
    // container it leaves the panel for a later call.
    if (_marketRefreshPanel || !contentContainer) return;
    // The panel becomes a sibling of the scroll view, so it stays in place while the cards scroll.
    // Without a scroll view it hangs on the controller's own node.
    const ScrollView* scroll = contentContainer->GetComponentInParent<ScrollView>();
    Widget parent = scroll ? Widget(scroll->GetNode()).Parent() : Widget(this);
    // Hung just under the tab bar, which ends 228 below the top, so that the button clears the Market tab.
    _marketRefreshPanel = parent.Add("MarketRefreshPanel").Place({1, 1}, {620, 52}, {-36, -228}, {1, 1});
    _marketTimerText = NewMarketText(_marketRefreshPanel, "Timer", "<b>NEXT DAILY GIFT</b>", 21, Align::Left);
    // The insets leave 620 - 18 - 214 = 388 units for the text. The button takes 188 + 6 = 194 on
    // the right, so 20 units stay free between them; change these numbers together.
    Widget(_marketTimerText).Stretch({18, 0, 214, 0});
    _marketTimerText->SetColor({1, 0.9f, 0.58f, 1});
    Widget(_marketTimerText).Shadow({0, 0, 0, 0.65f}, {1.2f, -1.2f});
    Widget button =
        _marketRefreshPanel.Add("RefreshButton")
            .Place({1, 0.5f}, {188, 44}, {-6, 0}, {1, 0.5f})
            .Button(ShopItemCard::MarketFreeButtonSpritePath, this, &ShopController::ShowMarketRefreshConfirm);
    _marketRefreshButton = button;
    _marketRefreshButtonText = NewMarketText(button, "Label", kRefreshLabel, 21, Align::Center);
    Widget(_marketRefreshButtonText).Stretch();
    _marketRefreshButtonText->SetColor(kWhite);
    // Starts hidden; RefreshMarketPanel shows it only while the Market tab is current.
    _marketRefreshPanel.Active(false);
}

void ShopController::RefreshMarketPanel() {
    // Comes first so that the flags read below belong to the current account.
    EnsureMarketOwnerScope();
    if (!_marketRefreshPanel) return;
    _marketRefreshPanel.Active(_currentTab == ShopCategory::Market);
    if (_currentTab != ShopCategory::Market || !_marketTimerText || !_marketRefreshButtonText) return;
    // No countdown or price check is made before the server's board arrives, because the local
    // profile may not reflect the server's market yet.
    if (!UsesLocalMarketBackend() && !_marketServerStateReady) {
        _marketTimerText->SetText(_marketInitialLoadFailed ? "<color=#FFE18A><b>DAILY MARKET UNAVAILABLE</b></color>"
                                                           : "<color=#FFE18A><b>DAILY MARKET</b></color>");
        _marketRefreshButtonText->SetText(_marketInitialLoadInFlight ? "LOADING..." : kRefreshLabel);
        if (!_marketRefreshButton) return;
        // Only waiting for the board: the live face, with nothing to tell.
        LockedButton::Set(Widget(_marketRefreshButton), false, ShopItemCard::MarketFreeButtonSpritePath, "");
        _marketRefreshButton->SetInteractable(false);
        return;
    }
    const PlayerProfile* profile = CurrentProfile();
    _marketTimerText->SetText(
        profile && DailyMarket::HasClaimableDailyMarketGift(profile)
            ? "<color=#FFE18A><b>DAILY GIFT READY</b></color>"
            : "<color=#FFE18A><b>NEXT DAILY GIFT</b></color>  " +
                  DailyMarket::FormatMarketRemaining(DailyMarket::MarketRefreshRemaining(profile, MarketNow(profile))));
    const bool refreshPending = HasPendingMarketAction() && _pendingMarketAction == "refresh";
    // The first match wins, so a request being sent hides the loading and retry labels. With a
    // purchase pending but not in flight, the button reads "FINISH PENDING".
    _marketRefreshButtonText->SetText(_marketRequestInFlight       ? MarketRefreshBusyLabel()
                                      : _marketInitialLoadInFlight ? "UPDATING..."
                                      : refreshPending             ? "RETRY REFRESH"
                                      : HasPendingMarketAction()   ? "FINISH PENDING"
                                                                   : kRefreshLabel);
    // A pending refresh alone does not block the button, since pressing it is the retry. Including
    // the missing profile here also keeps the gem count above the button from being read through
    // null.
    const bool blocked = !profile || _marketRequestInFlight || _marketInitialLoadInFlight ||
                         (HasPendingMarketAction() && !refreshPending);
    if (!_marketRefreshButton) return;
    // Short of gems, the button wears the gray face and a tap tells how many more it takes, as a price does.
    const int64_t lacking = blocked || refreshPending ? 0 : DailyMarket::ManualMarketRefreshCostGems - profile->gems;
    // If the refresh cost 50 and the player had 30 gems, lacking would be 20 and the gray face
    // would be used. A blocked button or a pending refresh counts as lacking 0, so neither is
    // presented as a shortage.
    LockedButton::Set(Widget(_marketRefreshButton), lacking > 0, ShopItemCard::MarketFreeButtonSpritePath,
                      LockedButton::NeedMoreGems(lacking));
    // Skipped when gems are short, because the gray button has to keep accepting taps to tell the
    // shortage.
    if (lacking <= 0) _marketRefreshButton->SetInteractable(!blocked);
}

void ShopController::MarketTick() {
    if (UsesLocalMarketBackend()) {
        PlayerProfile* profile = CurrentProfile();
        // Notices a new market day while the shop stays open. The cached key and cards are dropped
        // before Populate, so it cannot draw the previous day's board.
        if (profile && DailyMarket::EnsureDailyMarketState(profile, Clock::UtcNow(), true)) {
            SaveProfile(*profile);
            _dailyMarketDateKey.clear();
            _dailyMarketItems.clear();
            Populate(true);
        }
    } else {
        MarketServerTick();
    }
    RefreshMarketPanel();
}

bool ShopController::HasPendingOptimisticMarketGift() const {
    // On the device a gift is granted directly by ClaimMarketFreeGift, so no claim can be waiting
    // in the outbox.
    if (UsesLocalMarketBackend()) return false;
    return OptimisticClaimCoordinator::HasPendingDailyMarketGiftClaim(CurrentProfile());
}

bool ShopController::HasPendingMarketAction() const {
    return !_pendingMarketRequestId.empty() || HasPendingOptimisticMarketGift();
}

std::string ShopController::MarketActionBusyLabel() const {
    // An outbox claim leaves _pendingMarketAction untouched, so it has to be asked about
    // separately.
    return HasPendingOptimisticMarketGift() || _pendingMarketAction == "claim_gift" ? "CLAIMING..." : "PROCESSING...";
}

std::string ShopController::MarketRefreshBusyLabel() const {
    return _pendingMarketAction == "refresh" ? "REFRESHING..." : "PROCESSING...";
}

std::string ShopController::MarketActionRetryLabel() const {
    if (_pendingMarketAction == "refresh") return "RETRY REFRESH";
    // Whatever is neither a refresh nor a claim reads as a purchase, so a new action name needs
    // its own branch here.
    return _pendingMarketAction == "claim_gift" ? "RETRY CLAIM" : "RETRY BUY";
}

bool ShopController::IsMarketActionTarget(const ShopItemData* card) const {
    if (!card || card->category != ShopCategory::Market || !HasPendingMarketAction()) return false;
    // A claim carries no item id, so the gift card is recognised by its flag. This comes before
    // the purchase test, so an outbox claim takes precedence over a pending "buy".
    if (HasPendingOptimisticMarketGift() || _pendingMarketAction == "claim_gift") return card->marketFreeGift;
    return _pendingMarketAction == "buy" && card->itemId == _pendingMarketItemId;
}

bool ShopController::IsMarketActionRetryTarget(const ShopItemData* card) const {
    // Only a request held here that is not being sent can be retried from its card. A claim in the
    // outbox is left to the coordinator and gets no retry label.
    return !HasPendingOptimisticMarketGift() && !_marketRequestInFlight && IsMarketActionTarget(card);
}

}  // namespace qv
