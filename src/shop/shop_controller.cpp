// The screen half of the shop: start-up, the tabs, the card row, the header and leaving.
#include "shop/shop_controller.h"

#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "backend/backend_service.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/log.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "economy/durable_pending_economy.h"
#include "economy/optimistic_claim_coordinator.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/store_pack_presentation_state.h"
#include "offers/vazada_launch_offer_manager.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/shop_item_card.h"
#include "tutorial/shop_onboarding.h"
#include "ui/common/back_key.h"
#include "ui/common/resource_bar.h"

namespace qv {

QV_COMPONENT(ShopController);

namespace {

const PlayerProfile* CurrentProfile() { return GameServices::Player().get(); }

}  // namespace

// A later request replaces an earlier one. OnFirstFrame takes it and clears it, so it steers a
// single start.
void ShopController::RequestTabOnNextLoad(ShopCategory tab) { _requestedTabOnNextLoad = tab; }
void ShopController::RequestPacksTabOnNextLoad() { RequestTabOnNextLoad(ShopCategory::Packs); }
void ShopController::RequestResourcePacksTabOnNextLoad() { RequestTabOnNextLoad(ShopCategory::ResourcePacks); }

void ShopController::OnCreate() { _currentTab = ShopCategory::Chest; }

void ShopController::OnEnable() {
    EnsureShopSafeArea();
    // Removing the handler before adding it keeps a repeated enable from leaving two
    // subscriptions.
    GameServices::AuthoritativeProfileApplied().Unsubscribe(this);
    GameServices::AuthoritativeProfileApplied().Subscribe(this, &ShopController::HandleAuthoritativeProfileApplied);
    OptimisticClaimCoordinator::DailyMarketGiftStateChanged().Unsubscribe(this);
    OptimisticClaimCoordinator::DailyMarketGiftStateChanged().Subscribe(
        this, &ShopController::HandleDailyMarketGiftStateChanged);
    const bool changed = EnsureMarketOwnerScope();
    RefreshHeader();
    AnalyticsTracker::TrackShopOpened(CurrentTabTelemetryName(), ShopOnboarding::IsPending());
    // On the first enable the item list is not yet merged and the tabs are not wired, so
    // OnFirstFrame draws the cards instead. When the shop is enabled again, the chest tab keeps
    // the cards it has.
    if (_started && _currentTab != ShopCategory::Chest) Populate(true);
    // On return the market is loaded again only if its owner changed or its server state is not
    // ready, and not while the initial load is still running.
    if (_started && _currentTab == ShopCategory::Market && MarketRequiresAuthoritativeState() &&
        (changed || !_marketServerStateReady) && !_marketInitialLoadInFlight) {
        LoadTrustedMarket();
    }
    if (_started) RefreshSequentialOfferStateAsync();
}

void ShopController::OnFirstFrame() {
    // Has to come before SetTab, whose Populate draws the cards from this merged list.
    _items = ShopCatalogue::MergeShopItems(_items, ShopCatalogue::LoadAllShopItems());
    // Runs before the table below copies the button references, so that a button made here gets
    // its handler as well.
    EnsureShopTabs();
    EnsureMarketRefreshPanel();
    const std::pair<Ref<Button>, ShopCategory> tabs[] = {
        {tabChestButton, ShopCategory::Chest},  {tabGoldButton, ShopCategory::Gold},
        {tabGemButton, ShopCategory::Gem},      {tabMarketButton, ShopCategory::Market},
        {_tabPacksButton, ShopCategory::Packs}, {_tabResourcePacksButton, ShopCategory::ResourcePacks}};
    for (const auto& [button, tab] : tabs) {
        if (button) button->SetHandler(this, [this, tab] { SetTab(tab); });
    }
    for (const Ref<Button>& button : {backButton, homeButton}) {
        if (button) button->SetHandler(this, &ShopController::OnBack);
    }
    // In the shop the counters' plus buttons lead to their own tabs.
    const std::pair<Ref<Text>, ShopCategory> counters[] = {{goldText, ShopCategory::Gold},
                                                           {gemText, ShopCategory::Gem}};
    for (const auto& [counter, tab] : counters) {
        const Ref<Button> plus =
            counter ? ResourceBar::FindAddButtonFor(Widget(counter).Parent(), Widget(this)) : nullptr;
        if (plus) plus->SetHandler(this, [this, tab] { SetTab(tab); });
    }
    // Taken out even when the onboarding overrides it, so an ignored request cannot resurface at a
    // later start.
    const std::optional<ShopCategory> requested = std::exchange(_requestedTabOnNextLoad, std::nullopt);
    const bool beat = ShopOnboarding::IsPending();
    SetTab(beat ? ShopCategory::Chest : requested.value_or(ShopCategory::Chest));
    // From here on OnEnable may redraw the row and start refreshes itself.
    _started = true;
    RefreshSequentialOfferStateAsync();
    RefreshHeader();
    // The pointer comes last, after SetTab has filled the chest tab.
    if (beat) StartShopChestPointer();
}

// Changes announced while the shop is disabled are missed; OnEnable makes up for that by
// refreshing the header and the offer state.
void ShopController::OnDisable() {
    OptimisticClaimCoordinator::DailyMarketGiftStateChanged().Unsubscribe(this);
    GameServices::AuthoritativeProfileApplied().Unsubscribe(this);
}

void ShopController::HandleAuthoritativeProfileApplied() {
    if (!IsAlive() || !GetNode().IsActiveInHierarchy()) return;
    RefreshHeader();
    // Purchased marks in the profile decide which pack cards exist, so these tabs are rebuilt. The
    // scroll position is not reset, because the player did not ask for this redraw.
    if (_currentTab == ShopCategory::Packs || _currentTab == ShopCategory::ResourcePacks) Populate(false);
}

std::string ShopController::CurrentTabTelemetryName() const {
    // These tabs report names of their own and the others the enum's name. The text is also part
    // of the impression key in SpawnShopCard, so it decides what counts as a repeated view.
    switch (_currentTab) {
        case ShopCategory::Gem: return "Gems";
        case ShopCategory::Packs: return "HeroPacks";
        case ShopCategory::ResourcePacks: return "ResourcePacks";
        default: return ToString(_currentTab);
    }
}

void ShopController::SetTab(ShopCategory tab) {
    // The owner is checked before anything is drawn, so that the market state read below belongs
    // to the current account.
    EnsureMarketOwnerScope();
    _currentTab = tab;
    const std::pair<Widget, ShopCategory> focus[] = {{tabChestFocus, ShopCategory::Chest},
                                                     {_tabPacksFocus, ShopCategory::Packs},
                                                     {_tabResourcePacksFocus, ShopCategory::ResourcePacks},
                                                     {tabGoldFocus, ShopCategory::Gold},
                                                     {tabGemFocus, ShopCategory::Gem},
                                                     {tabMarketFocus, ShopCategory::Market}};
    for (const auto& [widget, owner] : focus) {
        if (widget) widget.Active(owner == tab);
    }
    if (_marketRefreshPanel) _marketRefreshPanel.Active(tab == ShopCategory::Market);
    UpdateTabLabelStyles(tab);
    // The cards, or the loading state in their place, are put up before the market load starts, so
    // the row is not left showing the previous tab while the request runs.
    Populate(true);
    RefreshMarketPanel();
    if (tab == ShopCategory::Market && MarketRequiresAuthoritativeState()) LoadTrustedMarket();
}

// Rebuilds the whole card row for the current tab. Market cards come from the daily offers, the
// other tabs from the merged item list filtered here, and the packs tab puts a sequential offer in
// front. Player-made changes pass true to return to the start of the row; background updates pass
// false.
void ShopController::Populate(bool resetScroll) {
    if (!contentContainer) return;
    EnsureMarketOwnerScope();
    // These describe the row being destroyed. The id tells Update which offer is drawn, and the
    // flags let each new row give out its popular and best badges afresh.
    _renderedSequentialOfferId.clear();
    _bestBadgeShown = _popularBadgeShown = false;
    contentContainer->DestroyChildren();
    // Without ready server state the loading notice is the only content, so no market card can be
    // pressed too early.
    if (_currentTab == ShopCategory::Market && MarketRequiresAuthoritativeState() && !_marketServerStateReady) {
        ShowMarketLoadingState();
        if (resetScroll) ResetShopScrollToStart();
        return;
    }
    const PlayerProfile* profile = CurrentProfile();
    if (_currentTab == ShopCategory::Packs) {
        // Spawned ahead of the loop to be the first card. It is not counted in spawned, so the
        // owned notice below tests the rendered id as well.
        if (const ShopItemData* offer = CurrentSequentialOffer(profile)) {
            _renderedSequentialOfferId = offer->itemId;
            SpawnShopCard(offer, cardTemplate, profile);
        }
    }
    const std::string& templateKey = _currentTab == ShopCategory::Chest ? chestCardTemplate : cardTemplate;
    int spawned = 0;
    if (_currentTab == ShopCategory::Market) {
        for (const auto& offer : GetDailyMarketItems()) {
            SpawnShopCard(offer.get(), templateKey, profile);
            ++spawned;
        }
    } else {
        for (const ShopItemData* item : ShopCatalogue::SortedForTab(_items, _currentTab)) {
            // Sequential offers are left out here because CurrentSequentialOffer decides about
            // them; otherwise one could appear twice.
            if (!item || ShopCatalogue::IsSequentialOffer(item) || !ShopCatalogue::ItemBelongsToTab(item, _currentTab))
                continue;
            // A one-time pack goes once it is bought, or when its presentation state says not to
            // display it. Packs that are not store packs pass this test untouched.
            if (item->category == ShopCategory::Packs && StorePackCatalog::IsStorePack(item->iapProductId) &&
                (!StorePackPresentationState::ShouldDisplay(profile, item->iapProductId) ||
                 StorePackCatalog::IsPurchased(profile, item->iapProductId)))
                continue;
            // This product has a condition of its own on top of the one above, and stays hidden
            // when there is no profile to ask about.
            if (item->iapProductId == StorePackCatalog::VazadaProductId &&
                !(profile && VazadaLaunchOfferManager::ShouldShow(*profile)))
                continue;
            SpawnShopCard(item, templateKey, profile);
            ++spawned;
        }
    }
    if (_currentTab == ShopCategory::Packs && spawned == 0 && _renderedSequentialOfferId.empty()) ShowPacksOwnedState();
    if (resetScroll) ResetShopScrollToStart();
}

void ShopController::ShowPacksOwnedState() {
    contentContainer.Add("PacksOwned")
        .Preferred({620, 220})
        .MinSize({620, 220})
        .Text("ALL HERO PACKS PURCHASED\n<size=65%><color=#C8BDD7>Thank you for supporting Quorvane.</color></size>",
              {.size = 32, .bold = true, .color = {1, 0.89f, 0.48f, 1}});
}

void ShopController::ResetShopScrollToStart() {
    if (!contentContainer) return;
    // The cards have just been replaced, so the layout is brought up to date before the position
    // is set against it. Stopping the movement keeps leftover momentum from carrying the row away
    // from the start.
    Layout::Update();
    if (ScrollView* scroll = contentContainer->GetComponentInParent<ScrollView>()) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition(0);
    }
}

// Lets only the first popular and the first best card of a row show their badge; later ones get
// none. Other badges are not limited. Spawn order therefore decides who keeps a badge, and calling
// this twice for one card would use it up.
ShopBadge ShopController::ClaimVisibleBadge(const ShopItemData* item) {
    if (!item) return ShopBadge::None;
    bool* shown = item->badge == ShopBadge::Popular ? &_popularBadgeShown
                  : item->badge == ShopBadge::Best  ? &_bestBadgeShown
                                                    : nullptr;
    if (!shown) return item->badge;
    // The exchange raises the flag and hands back its old value: false for the first card, which
    // keeps the badge, and true for the second, which loses it.
    return std::exchange(*shown, true) ? ShopBadge::None : item->badge;
}

void ShopController::SpawnShopCard(const ShopItemData* item, const std::string& templateKey,
                                   const PlayerProfile* profile) {
    if (!item || templateKey.empty() || !contentContainer) return;
    Widget clone = contentContainer.AddTemplate(templateKey).Active(true);
    ShopItemCard* card = clone->GetComponent<ShopItemCard>();
    if (!card) return;
    const std::string tab = CurrentTabTelemetryName();
    // The override has to be in place when Setup runs.
    card->visibleBadgeOverride = ClaimVisibleBadge(item);
    card->Setup(
        item, [this](const ShopItemData* bought) { OnBuyClicked(bought); },
        [this](const ShopItemData* previewed) { OnPreviewClicked(previewed); }, tab);
    // A repeated key is not inserted, so redrawing the row does not track the view again. The tab
    // is part of the key: the same item seen on two tabs counts twice.
    if (_itemViewImpressions.insert(item->itemId + "|" + tab).second) {
        AnalyticsTracker::TrackShopItemViewed(*item, tab, profile && profile->gems >= item->priceGems, false);
    }
    // Keyed by the item alone, as the sequential offer is drawn on one tab only.
    if (ShopCatalogue::IsSequentialOffer(item) && _sequentialOfferImpressions.insert(item->itemId).second) {
        AnalyticsTracker::Track("store_offer_impression", {{"offer_id", item->itemId},
                                                           {"product_id", item->iapProductId},
                                                           {"placement", "packs_first_card"},
                                                           {"pack_section", "hero_packs"},
                                                           {"promotion_expired", false}});
    }
    // Counted once per item whichever tab shows it, so pack_section records the tab of the first
    // showing.
    if (item->category == ShopCategory::Packs && _storePackImpressions.insert(item->itemId).second) {
        AnalyticsTracker::Track(
            "store_pack_impression",
            {{"offer_id", item->itemId},
             {"product_id", item->iapProductId},
             {"placement", "packs_tab"},
             {"pack_section", _currentTab == ShopCategory::ResourcePacks ? "resource_packs" : "hero_packs"},
             {"one_time", StorePackCatalog::IsStorePack(item->iapProductId)}});
    }
    // ApplyButtonState asks the card for its item, so Setup has to come before it.
    ApplyButtonState(*card, profile);
}

// Works out the buy button from the purse, the requests under way and the purchase journal. Cards
// with another price type are left as Setup made them. It is run for a new card and again by
// RefreshGemPurchaseButtons, so it must not depend on the button's earlier state.
void ShopController::ApplyButtonState(ShopItemCard& card, const PlayerProfile* profile) {
    const ShopItemData* item = card.Item();
    if (!item || item->priceType != ShopPriceType::Gems) return;
    bool free = item->marketFreeGift;
    // A purchase that the journal holds was paid for on the server, if at all: it may be sent again whatever the gems.
    bool affordable = free || (profile && profile->gems >= item->priceGems) || IsResumablePurchase(item);
    // The onboarding chest overrides the price: it counts as affordable with 0 gems and without a
    // profile.
    if (ShopOnboarding::IsChestFree() && IsTutorialChest(item)) {
        card.ShowFreeLabel();
        free = affordable = true;
    }
    // Outside the market a card waits only for a running purchase or market request; the market's
    // load state does not matter to it.
    if (item->category != ShopCategory::Market) {
        card.SetGemPurchaseInteractable(!_shopPurchaseInFlight && !_marketRequestInFlight, affordable, free);
        return;
    }
    const bool target = IsMarketActionTarget(item);
    // A market card also waits for the initial load, and needs either the local backend or ready
    // server state.
    bool available = !_shopPurchaseInFlight && !_marketRequestInFlight && !_marketInitialLoadInFlight &&
                     (UsesLocalMarketBackend() || _marketServerStateReady);
    // While one market action is pending, only the card it concerns stays available. The others
    // are held back, so a second action cannot start beside it.
    available = available && (target || !HasPendingMarketAction());
    // The busy label goes to the action's own card, either for a running request or for a gift
    // that was shown as claimed ahead of its confirmation.
    const bool busy = target && (_marketRequestInFlight || HasPendingOptimisticMarketGift());
    card.SetMarketActionState(available, affordable, free, busy, MarketActionBusyLabel(),
                              IsMarketActionRetryTarget(item), MarketActionRetryLabel());
}

bool ShopController::IsResumablePurchase(const ShopItemData* item) {
    // Offline there is no server purchase to resume, so the journal is not consulted.
    if (!item || GameServices::IsOffline()) return false;
    const auto entry = DurablePendingEconomy::GetPending("shop", "purchase");
    // The match is by item id: a pending purchase of one item does not make another affordable.
    return entry && entry->itemId == item->itemId;
}

// Updates the buttons on the existing cards without rebuilding the row, so the scroll position and
// the badges already given out stay as they are.
void ShopController::RefreshGemPurchaseButtons() {
    if (!contentContainer) return;
    const PlayerProfile* profile = CurrentProfile();
    for (ShopItemCard* card : contentContainer->GetComponentsInChildren<ShopItemCard>())
        ApplyButtonState(*card, profile);
}

// Gives all cards the same state without looking at price or purse. RefreshGemPurchaseButtons
// works out the separate states again.
void ShopController::SetGemPurchaseButtonsInteractable(bool interactable) {
    if (!contentContainer) return;
    for (ShopItemCard* card : contentContainer->GetComponentsInChildren<ShopItemCard>()) {
        card->SetGemPurchaseInteractable(interactable, true, false);
    }
}

// Without a profile the counters keep their last text.
void ShopController::RefreshHeader() {
    const PlayerProfile* profile = CurrentProfile();
    if (!profile) return;
    if (goldText) goldText->SetText(Grouped(profile->gold));
    if (gemText) gemText->SetText(Grouped(profile->gems));
}

void ShopController::SaveProfile(const PlayerProfile& profile) {
    const auto backend = GameServices::ActiveBackend();
    const auto player = GameServices::Player();
    // Saves only if the reference is to the very object held as the current player. A copy, or the
    // profile of an account that has since been replaced, is ignored, so it cannot be written over
    // the current one.
    if (backend && player && player.get() == &profile) backend->SavePlayerProfile(player);
}

void ShopController::OnBack() { SceneLoader::GoToMainMenu(); }

// Chooses at most one offer. The welcome offer comes before the Ruvavir one, and an outstanding
// hero choice is looked at before the ordinary display test. There is none while the state is
// being refreshed, outside the packs tab or during onboarding.
const ShopItemData* ShopController::CurrentSequentialOffer(const PlayerProfile* profile) const {
    if (!profile || !_sequentialOfferStateReady || _currentTab != ShopCategory::Packs || ShopOnboarding::IsPending())
        return nullptr;
    if (WelcomeOfferManager::HasPendingHeroChoice(*profile)) return WelcomeOfferManager::LoadOfferForProfile(*profile);
    if (WelcomeOfferManager::ShouldShowInMainMenu(*profile)) return WelcomeOfferManager::LoadOffer();
    if (RuvavirAscensionOfferManager::HasPendingHeroChoice(*profile) ||
        RuvavirAscensionOfferManager::ShouldShowInStore(*profile)) {
        return RuvavirAscensionOfferManager::LoadOfferForProfile(*profile);
    }
    return nullptr;
}

// Joins overlapping calls: one that arrives during a refresh raises the flag and awaits the
// running task. Three such calls during one pass lead to a single further pass, not three.
Task<> ShopController::RefreshSequentialOfferStateAsync() {
    _sequentialOfferRefreshRequested = true;
    if (!_sequentialOfferRefreshTask || !_sequentialOfferRefreshTask->IsRunning())
        _sequentialOfferRefreshTask = RunSequentialOfferRefresh();
    co_await *_sequentialOfferRefreshTask;
}

Task<> ShopController::RunSequentialOfferRefresh() {
    // The shop can be destroyed while a pass is awaited. This reference then tests false, and
    // members may be used after an await only once it has been tested.
    const Ref<ShopController> self(this);
    // Makes CurrentSequentialOffer return none, so the redraw below takes the offer's card away
    // while its state is uncertain.
    _sequentialOfferStateReady = false;
    if (GetNode().IsActiveInHierarchy() && _currentTab == ShopCategory::Packs) Populate(true);
    try {
        do {
            // Lowered before the pass, not after it, so that a request made during the await is
            // still seen by the loop's condition.
            _sequentialOfferRefreshRequested = false;
            co_await RefreshSequentialOfferStatePassAsync();
        } while (self && _sequentialOfferRefreshRequested);
    } catch (const std::exception& fault) {
        Log::Warning("[Shop] Sequential offer refresh failed: {}", fault.what());
    }
    if (!self) co_return;
    // Reached after a failed pass too: the fault is only logged, and the offer is then judged by
    // the profile as it stands.
    _sequentialOfferStateReady = true;
    if (GetNode().IsActiveInHierarchy() && _currentTab == ShopCategory::Packs) Populate(true);
}

Task<> ShopController::RefreshSequentialOfferStatePassAsync() {
    // Holding the shared pointer keeps this profile alive across both awaits, even if another
    // becomes current.
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) co_return;
    // Only a welcome offer that already has a start time is handled; opening the shop does not
    // begin one.
    if (!profile->welcomeOfferStartUtc.empty() && WelcomeOfferManager::ShouldShowInMainMenu(*profile))
        co_await WelcomeOfferManager::EnsureStartedAsync(profile);
    // Asked after the first await, so it sees whatever that step changed in the profile.
    if (RuvavirAscensionOfferManager::ShouldShowInStore(*profile))
        co_await RuvavirAscensionOfferManager::EnsureStartedAsync(profile);
}

void ShopController::OpenSequentialOffer(const ShopItemData* item) {
    if (!item) return;
    // Falls back to the root canvas when the scene gives no popup container.
    const Widget parent = popupContainer ? popupContainer : Widget(this).RootCanvas();
    if (!parent) return;
    // The popup may outlast the shop, so its callback holds a reference that it tests before use.
    // The refresh then redraws the packs tab with whatever offer comes next.
    const Action finished = [self = Ref<ShopController>(this)] {
        if (self) self->RefreshSequentialOfferStateAsync();
    };
    // The category chooses the popup; an item of any other category opens nothing.
    if (item->category == ShopCategory::RuvavirAscension) {
        RuvavirAscensionOfferPopup::Show(parent, item, finished, "store");
    } else if (item->category == ShopCategory::Welcome) {
        WelcomeOfferPopup::Show(parent, item, finished, "store");
    }
}

void ShopController::Update() {
    BackKey::Press(backButton);
    RefreshShopSafeAreaIfNeeded(false);
    FitShopRowToWindow();
    // Checked each frame ahead of the timers, so an account change is noticed at once instead of
    // at the next one-second tick.
    const bool changed = EnsureMarketOwnerScope();
    // Another account's purse must not stay in the header while its market is emptied.
    if (changed) RefreshHeader();
    // The row is rebuilt at once for the new owner, and the return leaves the timers below to the
    // next frame.
    if (changed && _currentTab == ShopCategory::Market) {
        Populate(false);
        RefreshMarketPanel();
        if (MarketRequiresAuthoritativeState()) LoadTrustedMarket();
        return;
    }
    // Unscaled time keeps the one-second checks running when game time is slowed or paused.
    const float now = Time::UnscaledNow();
    if (now >= _nextSequentialOfferUiUpdate) {
        _nextSequentialOfferUiUpdate = now + 1;
        if (_currentTab == ShopCategory::Packs && _sequentialOfferStateReady) {
            const ShopItemData* offer = CurrentSequentialOffer(CurrentProfile());
            // Compares the offer that is due with the one drawn. An offer that begins or ends
            // while the tab is open causes one redraw; equal ids, or none on both sides, leave the
            // row alone.
            if ((offer ? offer->itemId : "") != _renderedSequentialOfferId) Populate(false);
        }
    }
    // The next tick is set from the current time, so after a long frame there is one tick and not
    // a burst to catch up.
    if (_currentTab == ShopCategory::Market && now >= _nextMarketTimerUpdate) {
        _nextMarketTimerUpdate = now + 1;
        MarketTick();
    }
}

// This and the two queries below use only the given profile and, for the refresh, the UTC clock,
// not the state of the screen.
bool ShopController::HasClaimableDailyMarketGift(const PlayerProfile& profile) {
    return DailyMarket::HasClaimableDailyMarketGift(&profile);
}

bool ShopController::IsDailyMarketRefreshReady(const PlayerProfile& profile) {
    return DailyMarket::IsDailyMarketRefreshReady(&profile, Clock::UtcNow());
}

TimeSpan ShopController::MarketRefreshRemaining(const PlayerProfile& profile) {
    return DailyMarket::MarketRefreshRemaining(&profile, Clock::UtcNow());
}

}  // namespace qv
