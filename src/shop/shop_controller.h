// The shop screen, scene "Shop": its tabs and their cards, the header counters, the purchases made from a card, and the
// daily gem market, on the device with the offline backend and on the server otherwise. The rules it sells by are in
// shop/rules/, so the service sells by the same.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_services.h"
#include "base/date_time.h"
#include "base/time.h"
#include "core/records/shop_records.h"
#include "engine/async/routine.h"
#include "engine/scene/component.h"
#include "engine/ui/widget.h"
#include "offers/shop_item_data.h"
#include "platform/store.h"
#include "shop/rules/daily_market_rules.h"
#include "shop/trusted_chest_opener.h"

namespace qv {

class ScrollView;

class IBackendService;
class GameServices;
struct PlayerProfile;
// An opaque scoped enum has int as its underlying type, so ShopCategory is complete enough here to
// be held by value in _currentTab and in an optional without its header.
enum class ShopCategory;
struct ShopItemData;
class ShopItemCard;

// Market actions start in PerformMarketPurchase or TryManualMarketRefresh. Both check first that
// the market still belongs to the current account, then choose the device path or the server path.
// The device path runs straight through: it changes the profile, saves it and redraws. The server
// path can suspend, and the screen may be gone when it resumes, so it holds a Ref to the
// controller and tests it before touching members again. Keep that test when adding a co_await.
class ShopController : public Component {
public:
    Ref<Button> tabChestButton, tabGoldButton, tabGemButton, tabMarketButton;
    Widget tabChestFocus, tabGoldFocus, tabGemFocus, tabMarketFocus;
    Widget contentContainer;
    std::string chestCardTemplate = "ShopChestCard";
    std::string cardTemplate = "ShopCard";
    Ref<Button> backButton, homeButton;
    Ref<Text> goldText, gemText;
    Widget popupContainer;
    QV_RECORD(tabChestButton, tabGoldButton, tabGemButton, tabMarketButton, tabChestFocus, tabGoldFocus, tabGemFocus,
              tabMarketFocus, contentContainer, chestCardTemplate, cardTemplate, backButton, homeButton, goldText,
              gemText, popupContainer)

    // Chosen by whoever opens the shop, used by the next shop screen once.
    static void RequestTabOnNextLoad(ShopCategory tab);
    static void RequestPacksTabOnNextLoad();
    static void RequestResourcePacksTabOnNextLoad();

    // These three are static and take the profile, so a caller can ask about the market without a
    // shop screen being open.
    static bool HasClaimableDailyMarketGift(const PlayerProfile& profile);
    static bool IsDailyMarketRefreshReady(const PlayerProfile& profile);
    static TimeSpan MarketRefreshRemaining(const PlayerProfile& profile);

    ShopCategory CurrentTab() const { return _currentTab; }
    void SetTab(ShopCategory tab);
    void Populate(bool resetScroll);
    void RefreshHeader();
    // The rules in DailyMarket change the profile only in memory. The device market paths call
    // this themselves after a rollover, a sale, a gift or a refresh, and a new path that changes
    // the profile has to do the same.
    static void SaveProfile(const PlayerProfile& profile);
    void OnBack();
    std::string CurrentTabTelemetryName() const;
    // The pointers own nothing. Market cards belong to _dailyMarketItems and can be destroyed when
    // that board is rebuilt, so do not keep one across a rebuild or a co_await; copy the card
    // instead.
    const std::vector<const ShopItemData*>& Items() const { return _items; }

    // Purchases.
    void OnBuyClicked(const ShopItemData* item);
    void OnStorePackBuyConfirmed(const ShopItemData* item);
    void OnPreviewClicked(const ShopItemData* item);
    Task<> PerformChestPurchase(const ShopItemData* item);
    Task<> PerformRealMoneyPurchase(const ShopItemData* item);
    bool IsTutorialChest(const ShopItemData* item) const;
    void RefreshGemPurchaseButtons();
    void SetGemPurchaseButtonsInteractable(bool interactable);
    bool IsPurchaseInFlight() const { return _shopPurchaseInFlight; }

    // Plays the opening of a chest that was just bought; it is in the inventory until the player opens it.
    void TrySpawnChestPopup(const ShopItemData& item);
    Task<ChestDrops> OpenTrustedChest(const ItemData* chest, int priceGems);

    // The grants on the device. Saving is up to the caller.
    static void GrantReward(PlayerProfile& profile, const ShopItemData& item);
    static void GrantInventoryOrShardReward(PlayerProfile& profile, std::string_view key, int amount);

    // The daily market.
    static bool UsesLocalMarketBackend();
    // The exact opposite of UsesLocalMarketBackend, so it is also true while no GameServices
    // instance exists.
    static bool MarketRequiresAuthoritativeState() { return !UsesLocalMarketBackend(); }
    // More than a getter: on the device it can roll the market over to a new day, save the profile
    // and rebuild the cards. The reference is to the member itself, so a later rebuild changes
    // what the caller sees.
    const std::vector<std::shared_ptr<ShopItemData>>& GetDailyMarketItems();
    // The card is passed as a raw pointer and may already be off the board. The server path looks
    // for its address among the current cards before reading through it.
    Task<> PerformMarketPurchase(const ShopItemData* offer);
    void ShowMarketRefreshConfirm();
    Task<> TryManualMarketRefresh();
    Task<> LoadTrustedMarket();
    void RefreshMarketPanel();
    // True for the card that the pending action concerns, which is the gift card for a claim and
    // the card with the matching item id for a purchase. A pending refresh concerns no card.
    bool IsMarketActionTarget(const ShopItemData* card) const;
    bool IsMarketActionRetryTarget(const ShopItemData* card) const;
    std::string MarketActionBusyLabel() const;
    std::string MarketRefreshBusyLabel() const;
    std::string MarketActionRetryLabel() const;
    // Covers both kinds of unfinished work: a request whose id is still held here, and a gift
    // claim waiting in OptimisticClaimCoordinator.
    bool HasPendingMarketAction() const;
    bool HasPendingOptimisticMarketGift() const;
    static std::string CurrentMarketMutationFingerprint();

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void Update() override;
    void OnDisable() override;

    // shop_controller_safe_area.cpp
    void EnsureShopSafeArea();
    void RefreshShopSafeAreaIfNeeded(bool force);
    static Rect BuildShopSafeArea(Rect raw, Vec2 screen);
    void ApplyShopSafeArea(Rect area);
    void AlignShopContentToCameraEdge();
    // shop_controller_row_fit.cpp
    void FitShopRowToWindow();
    void ShowRowArrows(ScrollView& scroll, bool scrolls);
    Widget RowArrow(const Widget& holder, const char* name, int direction, ScrollView& scroll);

    // shop_controller_tabs.cpp
    void EnsureShopTabs();
    void LayoutShopTabs();
    void UpdateTabLabelStyles(ShopCategory current);
    Ref<Button> TabButton(ShopCategory tab) const;

    void SpawnShopCard(const ShopItemData* item, const std::string& templateKey, const PlayerProfile* profile);
    ShopBadge ClaimVisibleBadge(const ShopItemData* item);
    void ShowPacksOwnedState();
    void ResetShopScrollToStart();
    const ShopItemData* CurrentSequentialOffer(const PlayerProfile* profile) const;
    Task<> RefreshSequentialOfferStateAsync();
    Task<> RunSequentialOfferRefresh();
    static Task<> RefreshSequentialOfferStatePassAsync();
    void OpenSequentialOffer(const ShopItemData* item);
    void OpenStorePackDetails(const ShopItemData* item);
    void ApplyButtonState(ShopItemCard& card, const PlayerProfile* profile);
    static bool IsResumablePurchase(const ShopItemData* item);
    void HandleAuthoritativeProfileApplied();
    void StartShopChestPointer();
    Routine ShopChestPointerRoutine();
    Routine ShopChestOpenPointerRoutine();
    const ShopItemData* CheapestChestOffer() const;

    // Purchases (shop_controller_purchases.cpp, shop_controller_server_purchase.cpp).
    void ProcessBuyClicked(const ShopItemData* item, bool storePackConfirmed);
    void TrackPurchaseRoute(const ShopItemData& item, const char* route);
    void PerformDevicePurchase(PlayerProfile& profile, const ShopItemData& item, bool tutorial, int price);
    Task<> PerformServerPurchase(const ShopItemData* item, bool tutorial, int price);
    Task<> HandleServerPurchaseAnswer(AccountFence fence, const ShopItemData* item, ShopPurchaseRequest request,
                                      ShopPurchaseResult result, Stopwatch latency);
    void HandleServerPurchaseRefusal(const PlayerProfile& profile, const ShopItemData& item,
                                     const ShopPurchaseRequest& request, const ShopPurchaseResult& result,
                                     const Stopwatch& latency);
    void PlayGoldEffect(const ShopItemData& item, int amount);

    static void FinishRealMoneyPurchase(PlayerProfile& profile, const ShopItemData& item,
                                        const Store::Purchase& purchase, ShopController* screen);

    // The market (shop_controller_market*.cpp).
    struct MarketContext {
        AccountFence fence;
        int stateGeneration = 0;
    };
    // Returns true when the market turned out to belong to another account. Callers then drop the
    // action they were asked for, redraw and load again, since the tapped card came from the
    // earlier board.
    bool EnsureMarketOwnerScope();
    std::optional<MarketContext> TryCaptureTrustedMarketContext();
    bool IsMarketContextCurrent(const MarketContext& context) const;
    void DropServerBoard();
    Task<std::optional<DailyMarketResult>> SettleTrustedMarketAnswer(MarketContext context, DailyMarketRequest request,
                                                                     DailyMarketResult answer, int clientSeed,
                                                                     Stopwatch latency);
    void HandleTrustedMarketRefusal(const DailyMarketRequest& request, const DailyMarketResult& answer, int clientSeed,
                                    bool applied, const Stopwatch& latency);
    Task<> PerformServerMarketPurchase(const ShopItemData* offer);
    void TrackServerMarketSale(const ShopItemData& card, const DailyMarketResult& answer);
    // Claims the gift without suspending, so the card and header change at once. Used only when no
    // claim_gift request is already pending.
    void ClaimGiftThroughOutbox(PlayerProfile& profile);
    void EnsureMarketRefreshPanel();
    void MarketTick();
    void ShowMarketLoadingState();
    void RetryTrustedMarketLoad();
    void MarkMarketBackendUnavailable();
    bool HydratePendingMarketAction();
    void RefreshMarketActionFeedback();
    void HandleDailyMarketGiftStateChanged();
    bool ApplyTrustedMarketResponse(const DailyMarketResult& answer, PlayerProfile* profile);
    std::shared_ptr<ShopItemData> CreateTrustedMarketOffer(const DailyMarketOfferResult& offer,
                                                           const PlayerProfile* profile) const;
    // The strings are taken by value because a coroutine outlives the call expression and a
    // reference to a temporary would dangle. An empty result means there is no answer to act on,
    // and callers stop there without a success message.
    Task<std::optional<DailyMarketResult>> RunTrustedMarketAction(std::string action, std::string itemId);
    bool MarketIsBusy() const;
    std::optional<DailyMarketRequest> MarketRequestFor(const std::string& action, const std::string& itemId);
    bool AdoptJournaledMarketRequest(std::optional<DailyMarketRequest>& request);
    Task<std::optional<DailyMarketResult>> SendTrustedMarketAction(MarketContext context, DailyMarketRequest request,
                                                                   int clientSeed, Stopwatch latency);
    void ClaimMarketFreeGift(PlayerProfile& profile);
    // Static because the card is built from the offer alone and reads no screen state.
    static std::shared_ptr<ShopItemData> MarketCard(const MarketOffer& offer);
    // Gives null for an id that is not in _dailyMarketOffers. The pointer refers to the map's own
    // entry and is borrowed.
    const MarketOffer* FindMarketOffer(const std::string& itemId) const;
    void MarketServerTick();
    void PerformDeviceMarketPurchase(const ShopItemData& offer);
    void PerformDeviceMarketRefresh();
    void ClearPendingMarketAction();

    Widget _shopSafeAreaRoot, _shopFullBleedBackground;
    // The negative start values match no real safe area or screen size, so a first comparison with
    // a measured one finds a difference.
    Rect _lastRawShopSafeArea{-1, -1, -1, -1};
    Vec2 _lastShopScreenSize{-1, -1};
    float _shopLeftSafeInsetCanvas = 0;
    float _shopBaseContentLeftPadding = -1;
    Widget _rowArrowLeft;
    Widget _rowArrowRight;

    // Borrowed pointers; clearing this list destroys no card.
    std::vector<const ShopItemData*> _items;
    ShopCategory _currentTab{};
    Ref<Button> _tabPacksButton, _tabResourcePacksButton;
    Widget _tabPacksFocus, _tabResourcePacksFocus;
    bool _started = false;
    bool _bestBadgeShown = false, _popularBadgeShown = false;
    std::string _renderedSequentialOfferId;
    bool _sequentialOfferStateReady = false;
    bool _sequentialOfferRefreshRequested = false;
    std::optional<Task<>> _sequentialOfferRefreshTask;
    float _nextSequentialOfferUiUpdate = 0;
    // Members of the instance, so each new shop screen starts with empty sets, unlike the static
    // _itemViewImpressions below, which lasts as long as the process.
    std::set<std::string> _sequentialOfferImpressions, _storePackImpressions;
    // Static, so a request can be left before the screen that will use it exists. Empty means that
    // no tab was asked for.
    static inline std::optional<ShopCategory> _requestedTabOnNextLoad;
    static inline std::set<std::string> _itemViewImpressions;

    bool _shopPurchaseInFlight = false;
    bool _storePurchaseInFlight = false;
    float _nextShopPurchaseAllowedTime = 0;
    std::string _pendingShopPurchaseRequestId, _pendingShopPurchaseItemId;
    // Created together with the controller, so it starts non-null. Shared ownership lets another
    // holder keep the object after the screen is destroyed.
    std::shared_ptr<PendingChestOpen> _pendingChestOpen = std::make_shared<PendingChestOpen>();

    // Owns the market cards. Replacing an entry can invalidate raw pointers to the old card held
    // elsewhere.
    std::vector<std::shared_ptr<ShopItemData>> _dailyMarketItems;
    // The rules' offer behind each card, keyed by item id. Device sales and sold-out marks are
    // worked out from this offer, not from the card's display data.
    std::map<std::string, MarketOffer> _dailyMarketOffers;
    // Holds more than a date: on the device it is the market state key, a colon and the gift key.
    // Clearing it forces the next GetDailyMarketItems call to rebuild the cards.
    std::string _dailyMarketDateKey;
    Widget _marketRefreshPanel;
    Ref<Text> _marketTimerText, _marketRefreshButtonText;
    Ref<Button> _marketRefreshButton;
    float _nextMarketTimerUpdate = 0;
    // Until _marketServerStateReady is set, the server market sells nothing and the panel shows
    // only a title and a disabled button. The two load flags pick the wording;
    // _marketRequestInFlight marks an action being sent and blocks a refresh.
    bool _marketRequestInFlight = false, _marketInitialLoadInFlight = false, _marketInitialLoadFailed = false,
         _marketServerStateReady = false;
    // These describe one action together. An empty request id means none is pending here. The
    // action is "buy", "claim_gift" or "refresh", and the item id matters only for "buy".
    std::string _pendingMarketRequestId, _pendingMarketAction, _pendingMarketItemId;
    std::string _marketObservedMutationFingerprint = "none";
    // With the player id and account generation below, these identify whose market state the
    // screen holds. They are raw pointers that keep nothing alive.
    const GameServices* _marketOwnerServices = nullptr;
    const IBackendService* _marketOwnerBackend = nullptr;
    const PlayerProfile* _marketOwnerProfile = nullptr;
    std::string _marketOwnerPlayerId;
    int64_t _marketOwnerAccountGeneration = -1;
    int _marketStateGeneration = 0;
};

}  // namespace qv
