// The purchase half of the shop: what a card's buttons do, gem purchases on the device, purchases for real money and
// the pointers to the free chest of a new player's first visit.
#include "analytics/analytics_tracker.h"
#include "analytics/gameplay_events.h"
#include "app/game_services.h"
#include "backend/backend_service.h"
#include "backend/offline/local_limited_progress_event_state.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "offers/rules/store_pack_catalog.h"
#include "offers/shop_item_data.h"
#include "offers/store_pack_presentation_state.h"
#include "platform/prefs.h"
#include "shop/chest_preview_popup.h"
#include "shop/currency_purchase_fx.h"
#include "shop/gem_pass_screen.h"
#include "shop/rules/shop_catalogue.h"
#include "shop/rules/shop_purchase_rules.h"
#include "shop/shop_controller.h"
#include "shop/shop_item_card.h"
#include "shop/store_pack_details_popup.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/toast.h"

namespace qv {

// Sorts a click on a shop card by the kind of offer and sends it to the market, a details popup, a
// real-money purchase or a gem purchase. Popups come back through callbacks: a confirmed pack
// re-enters the same sorting with a flag set, while a chest goes straight to its purchase. Gem
// purchases are then split between the device, when offline, and the server. The onboarding state
// runs through these steps, making one chest free and starting the pointers that lead to it.
void ShopController::OnBuyClicked(const ShopItemData* item) { ProcessBuyClicked(item, false); }

// The flag lets the second pass skip the details popup that led here; without it the confirmed
// pack would open the same popup again.
void ShopController::OnStorePackBuyConfirmed(const ShopItemData* item) { ProcessBuyClicked(item, true); }

void ShopController::TrackPurchaseRoute(const ShopItemData& item, const char* route) {
    AnalyticsTracker::Track("shop_purchase_route", {{"item_id", item.itemId},
                                                    {"asset_name", "ShopItem_" + item.itemId},
                                                    {"price_type", static_cast<int>(item.priceType)},
                                                    {"chosen_route", route},
                                                    {"has_iap_product", !item.iapProductId.empty()},
                                                    {"price_gems", item.priceGems}});
}

// The order of the checks decides the route, since an item can satisfy several of them. Sequential
// and market offers are taken out before the price type is looked at, and packs stop at their
// preview until confirmed.
void ShopController::ProcessBuyClicked(const ShopItemData* item, bool storePackConfirmed) {
    if (!item || !GameServices::Instance() || !GameServices::Player()) return;
    const PlayerProfile* profile = GameServices::Player().get();
    // Checked at the click as well, because progress may have moved on since the card was drawn;
    // the tab is then rebuilt.
    if (StorePackCatalog::IsStorePack(item->iapProductId) &&
        !StorePackPresentationState::ShouldDisplay(profile, item->iapProductId)) {
        Toast::Show("This offer is not available for your current progression.", 3.0f);
        return Populate(false);
    }
    // This only records the click and does not return: the gem pass goes on through the checks
    // below like other items.
    if (item->iapProductId == ShopCatalogue::DailyGemPackProductId) {
        GemPassScreen::TrackBuyCta(profile, "shop_card_price_button");
    }
    if (ShopCatalogue::IsSequentialOffer(item)) {
        TrackPurchaseRoute(*item, "sequential_offer");
        return OpenSequentialOffer(item);
    }
    if (item->category == ShopCategory::Market) {
        TrackPurchaseRoute(*item, "daily_market");
        PerformMarketPurchase(item);
        return;
    }
    if (item->category == ShopCategory::Packs && !storePackConfirmed) {
        TrackPurchaseRoute(*item, "store_pack_preview");
        return OpenStorePackDetails(item);
    }
    if (item->priceType == ShopPriceType::Iap && item->iapProductId.empty()) {
        TrackPurchaseRoute(*item, "blocked_missing_product");
        Log::Warning("[Shop] Blocked a store purchase with no product id: {}", item->itemId);
        // Without a product id there is no store purchase, but a gem price still allows the gem
        // route. A price of 0 ends here with a toast; a price of 80 goes on below.
        if (item->priceGems < 1) return Toast::Show("This offer is currently unavailable.", 2.5f);
    } else if (item->priceType == ShopPriceType::Iap) {
        TrackPurchaseRoute(*item, "real_money_iap");
        PerformRealMoneyPurchase(item);
        return;
    } else {
        TrackPurchaseRoute(*item, item->chestItemKey.empty() ? "soft_currency" : "gem_chest_preview");
    }
    // Items without a chest key are bought at once, whatever their category, while a chest is
    // shown first and bought from its popup.
    if (item->chestItemKey.empty()) {
        PerformChestPurchase(item);
    } else {
        OnPreviewClicked(item);
    }
}

// Opens what suits the item: the sequence, the pack details, the gem pass, or the chest popup. The
// last needs a chest item priced in gems with a chest key; other items open nothing.
void ShopController::OnPreviewClicked(const ShopItemData* item) {
    if (!item) return;
    if (ShopCatalogue::IsSequentialOffer(item)) return OpenSequentialOffer(item);
    if (item->category == ShopCategory::Packs) return OpenStorePackDetails(item);
    if (ShopCatalogue::IsDailyGemPack(item)) return GemPassScreen::OpenDetails("shop_card_artwork");
    if (item->category != ShopCategory::Chest || item->priceType != ShopPriceType::Gems || item->chestItemKey.empty())
        return;
    const Widget root = Widget(this).RootCanvas();
    if (!root) return;
    const bool free = ShopOnboarding::IsChestFree() && IsTutorialChest(item);
    ChestPreviewPopup::Show(
        root, *item,
        [self = Ref<ShopController>(this), item] {
            // The screen may be gone by the time the popup's button is pressed, so the reference
            // is tested before the purchase.
            if (self) self->PerformChestPurchase(item);
        },
        free);
    // Started after the popup is shown, because the routine points at the popup's own buy button.
    if (ShopOnboarding::IsPending() && IsTutorialChest(item)) StartRoutine(ShopChestOpenPointerRoutine());
}

void ShopController::OpenStorePackDetails(const ShopItemData* item) {
    if (!item || item->category != ShopCategory::Packs) return;
    const Widget parent = popupContainer ? popupContainer : Widget(this).RootCanvas();
    if (!parent) return;
    // The source has two values only: a pack opened from a tab other than resource packs is
    // reported under the hero packs tab.
    const std::string source = _currentTab == ShopCategory::ResourcePacks ? "resource_packs_tab" : "hero_packs_tab";
    StorePackDetailsPopup::Show(
        parent, item,
        [self = Ref<ShopController>(this)](const ShopItemData* confirmed) {
            if (self) self->OnStorePackBuyConfirmed(confirmed);
        },
        source);
}

// Despite its name it also buys items without a chest. It works out whether this is the free
// onboarding chest, whose price becomes 0, and passes that on to the offline or server purchase.
Task<> ShopController::PerformChestPurchase(const ShopItemData* item) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!item || !profile) co_return;
    const bool tutorial = ShopOnboarding::IsChestFree() && IsTutorialChest(item);
    const int price = tutorial ? 0 : item->priceGems;
    if (!GameServices::Instance() || !GameServices::ActiveBackend()) {
        Toast::Show("Shop service is not ready. Try again shortly.", 3.0f);
        co_return;
    }
    if (GameServices::IsOffline()) {
        PerformDevicePurchase(*profile, *item, tutorial, price);
        co_return;
    }
    co_await PerformServerPurchase(item, tutorial, price);
}

// Applies the purchase to the local profile first; a refusal ends with a toast before anything is
// tracked or saved. On success come analytics, the save, the rebuilt cards and the chest popup.
void ShopController::PerformDevicePurchase(PlayerProfile& profile, const ShopItemData& item, bool tutorial, int price) {
    // Must be read before the purchase changes the profile. With 500 gems and 80 spent, the event
    // reports 500 before and 420 after; if no gems were spent, only the purchase event is sent.
    const int64_t gemsBefore = profile.gems;
    const GemPurchaseOutcome outcome = ShopPurchaseRules::PurchaseWithGems(profile, item, tutorial);
    if (!outcome.Succeeded()) {
        if (outcome.errorCode == "not_enough_gems") {
            Log::Info("[Shop] Not enough gems for {}", item.itemId);
            return Toast::Show("Not enough gems", 2.0f);
        }
        return Toast::Show(ShopPurchaseRules::RefusalMessage(outcome.errorCode), 3.0f);
    }
    if (outcome.gemsSpent >= 1) {
        AnalyticsTracker::TrackCurrency("gems_spent", "gems", outcome.gemsSpent, gemsBefore, profile.gems,
                                        "shop_purchase", item.itemId, "");
    }
    AnalyticsTracker::TrackShopPurchase("shop_item_purchased", item, ToString(item.category), price);
    if (tutorial) ShopOnboarding::NotifyChestClaimed();
    {
        // An energy pack bought while the expedition runs widens its energy allowance, in the pack's own save.
        const Prefs::Batch batch;
        LocalLimitedProgressEventState::RecordCommittedEnergyPack(profile, item.iapProductId);
        SaveProfile(profile);
    }
    Populate(true);
    // Gold skips the full header refresh, which would show the new total before the animation
    // counts up to it. The gem count is set directly, and the header follows when the effect ends.
    if (item.category == ShopCategory::Gold && item.rewardGold >= 1) {
        if (gemText) gemText->SetText(Grouped(profile.gems));
        PlayGoldEffect(item, item.rewardGold);
    } else {
        RefreshHeader();
    }
    TrySpawnChestPopup(item);
}

// Expects the gold to be in the profile already and works backwards to the starting value: with
// 1,000 gold after buying 250, the count runs from 750 to 1,000.
void ShopController::PlayGoldEffect(const ShopItemData& item, int amount) {
    const PlayerProfile* profile = GameServices::Player().get();
    if (!profile) return RefreshHeader();
    CurrencyPurchaseFX::Play(Widget(this).RootCanvas(), Assets::TryLoadSprite(item.icon), false, amount, goldText,
                             profile->gold - amount, profile->gold, [self = Ref<ShopController>(this)] {
                                 if (self) self->RefreshHeader();
                             });
}

const ShopItemData* ShopController::CheapestChestOffer() const { return ShopCatalogue::CheapestChestOffer(_items); }

// The onboarding chest is simply the cheapest chest among the loaded items, compared by item id. A
// null item or a list without such a chest gives false.
bool ShopController::IsTutorialChest(const ShopItemData* item) const {
    const ShopItemData* cheapest = item ? CheapestChestOffer() : nullptr;
    return cheapest && cheapest->itemId == item->itemId;
}

void ShopController::StartShopChestPointer() { StartRoutine(ShopChestPointerRoutine()); }

// After a short wait it checks that onboarding is still pending, then switches to the chest tab
// before searching, since the cards are looked up in the content container. It points at the first
// matching card and stops.
Routine ShopController::ShopChestPointerRoutine() {
    co_await RealSeconds(0.4f);
    if (!ShopOnboarding::IsPending()) co_return;
    if (_currentTab != ShopCategory::Chest) SetTab(ShopCategory::Chest);
    const ShopItemData* cheapest = CheapestChestOffer();
    if (!cheapest || !contentContainer) co_return;
    for (ShopItemCard* card : contentContainer->GetComponentsInChildren<ShopItemCard>()) {
        if (!card->Item() || card->Item()->itemId != cheapest->itemId) continue;
        TutorialPopup::SetSpeakerName("Diza");
        TutorialPopup::ShowGuide(
            "shop_chest_pointer",
            {{.message =
                  "This one's on me! Tap the <color=#FFD64A>FREE Chest</color> and open it to see what's inside.",
              .highlight = Widget(card->GetNode()),
              .highlightSize = 300,
              .alsoAdvanceOnAction = "shop_chest_claimed"}});
        co_return;
    }
}

// Removes the earlier guide, then waits two frames before looking for the buy button. The popup
// may have been closed or the onboarding finished meanwhile, so both are checked before pointing.
Routine ShopController::ShopChestOpenPointerRoutine() {
    TutorialPopup::Hide("handoff");
    co_await Frames(2);
    const Widget buy = ChestPreviewPopup::LastBuyButton();
    if (!ShopOnboarding::IsPending() || !ChestPreviewPopup::IsOpen() || !buy) co_return;
    TutorialPopup::SetSpeakerName("Diza");
    TutorialPopup::ShowGuide("shop_chest_open_pointer",
                             {{.message = "It's on me - tap <color=#FFD64A>BUY</color> to open your free chest!",
                               .highlight = buy,
                               .highlightSize = 240,
                               .alsoAdvanceOnAction = "shop_chest_claimed"}});
}

}  // namespace qv
