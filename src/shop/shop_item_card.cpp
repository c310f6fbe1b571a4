/*
 * Shows one shop item as a card, passes taps on it to its owner's callbacks and reports when it
 * has really been seen. Setup binds an item and redraws artwork, badges and price; the setters for
 * affordability, market actions and locks then change the price button, so they belong after it.
 * Each frame a daily gem pack is polled for changes, and the card's visible share in the scroll
 * view is timed until one impression is sent. All of this reads the item through a plain pointer,
 * so the item must stay alive while the card is bound to it.
 */
#include "shop/shop_item_card.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/date_time.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "shop/gem_pass_screen.h"
#include "shop/rules/shop_catalogue.h"
#include "ui/common/locked_button.h"

namespace qv {

QV_COMPONENT(ShopItemCard);

namespace {

constexpr Color kPriceWhite{1, 1, 1, 1};
constexpr Color kNeedGems{1, 0.72f, 0.72f, 1};
constexpr Color kRetry{1, 0.9f, 0.48f, 1};
// Colours the button's own face when the sprite for free gifts cannot be loaded.
constexpr Color kFreeFallback{0.13f, 0.82f, 0.28f, 1};

const PlayerProfile* Profile() { return GameServices::Player().get(); }

// The qv:: prefix picks the namespace's string_view version over this function of the same name.
bool IsBlank(const std::string& text) { return qv::IsBlank(std::string_view(text)); }

}  // namespace

ShopBadge ShopItemCard::VisibleBadge(const ShopItemData* item) const {
    // An override wins even when it says None, which hides the item's own badge.
    if (visibleBadgeOverride) return *visibleBadgeOverride;
    return item ? item->badge : ShopBadge::None;
}

void ShopItemCard::Setup(const ShopItemData* item, ItemAction onBuy, ItemAction onPreview,
                         std::string presentationTab) {
    _item = item;
    _onBuy = std::move(onBuy);
    _onPreview = std::move(onPreview);
    // A new binding starts unlocked, so SetOfferLocked has to be called again after every Setup.
    _offerLocked = false;
    _offerLockedLabel.clear();
    _presentationTab = IsBlank(presentationTab) ? "unknown" : presentationTab;
    // Looked up at each Setup, as the card may sit under another parent by then. Outside a scroll
    // view the viewport stays empty and no impression is counted.
    _presentationScroll = GetNode().GetComponentInParent<ScrollView>();
    _presentationViewport = _presentationScroll ? Widget(_presentationScroll->GetNode()) : Widget();
    _viewportVisibleFor = 0;
    // A null item unbinds the card but leaves its pictures and texts as they were.
    if (!item) return;

    SetUpArtwork();
    if (itemNameText) {
        itemNameText->SetText(item->displayName);
        // Only a text without a minimum size is given one. Size 40 may shrink to 24, while size 24
        // stops at 18 and not at 14.4.
        if (itemNameText->Style().minSize <= 0) {
            const float size = itemNameText->Style().size;
            itemNameText->SetAutoSize(std::max(0.6f * size, 18.0f), size);
        }
    }
    if (valueText) {
        valueText->SetText(item->valueText);
        Widget(valueText).Active(!item->valueText.empty());
    }
    const ShopBadge badge = VisibleBadge(item);
    if (popularBadge) popularBadge.Active(badge == ShopBadge::Popular);
    if (bestBadge) bestBadge.Active(badge == ShopBadge::Best);
    if (focusGlow) focusGlow.Active(badge != ShopBadge::None);
    if (focusGradient) focusGradient.Active(badge != ShopBadge::None);
    // Must precede ApplyGemPackState, which restores the price text that is stored here.
    SetUpPriceButtons();
    // No real count equals this value, so the state is applied afresh over the texts that Setup
    // has just rewritten.
    _gemPackAppliedRemaining = INT32_MIN;
    ApplyGemPackState();
}

void ShopItemCard::SetUpArtwork() {
    if (!itemIcon) return;
    // Without a preview callback, or for an item of another kind, no handler is attached to the
    // picture.
    const bool clickable =
        _onPreview && (!_item->chestItemKey.empty() || _item->category == ShopCategory::Welcome ||
                       _item->category == ShopCategory::RuvavirAscension || _item->category == ShopCategory::Packs ||
                       ShopCatalogue::IsDailyGemPack(_item));
    if (clickable) {
        itemIcon.Button().NoFeedback().CatchTaps();
        // The handler keeps the item bound by this Setup and does not read the member at the time
        // of the tap.
        const ShopItemData* item = _item;
        itemIcon.With<Button>().SetHandler(this, [this, item] { _onPreview(item); });
    }
    if (!_item->icon.empty()) {
        itemIcon.Icon(_item->icon);
        // The floor keeps the picture visible when the item's scale is zero or negative.
        itemIcon.Scale(std::max(_item->iconScale, 0.1f));
    }
    // The scene's position is taken once only. An item without a value text moves the icon down by
    // 55, so reading the position again at the next Setup would lower it by another 55.
    if (!_iconHomeCaptured) {
        _iconHomePos = itemIcon->LocalPosition();
        _iconHomeCaptured = true;
    }
    itemIcon.Position(_item->valueText.empty() ? _iconHomePos - Vec2{0, 55} : _iconHomePos);
}

void ShopItemCard::SetUpPriceButtons() {
    const bool gems = _item->priceType == ShopPriceType::Gems;
    if (gemPriceButton) Widget(gemPriceButton).Active(gems);
    if (iapPriceButton) Widget(iapPriceButton).Active(!gems);
    const PlayerProfile* profile = Profile();
    if (!gems) {
        // A hero that is paid for but not yet chosen turns the price into CLAIM, on the same
        // button and the same callback.
        const bool claim =
            profile &&
            ((_item->category == ShopCategory::Welcome && WelcomeOfferManager::HasPendingHeroChoice(*profile)) ||
             (_item->category == ShopCategory::RuvavirAscension &&
              RuvavirAscensionOfferManager::HasPendingHeroChoice(*profile)));
        // Remembered because an active gem pack may replace the label with its limit, and the
        // price has to come back later.
        _iapPriceOriginal = claim ? "CLAIM" : _item->priceUsdDisplay;
        if (iapPriceText) iapPriceText->SetText(_iapPriceOriginal);
        if (_item->category == ShopCategory::Gem && _item->rewardGems > 0 && !ShopCatalogue::IsDailyGemPack(_item) &&
            profile && !profile->firstPurchaseBonusClaimed && valueText) {
            // Built from the item's data and not from the label, so repeated calls do not add the
            // bonus line twice.
            const std::string value = _item->valueText.empty() ? Grouped(_item->rewardGems) : _item->valueText;
            valueText->SetText(value + "\n<size=70%><color=#FFD75A>FIRST BUY ×2!</color></size>");
            Widget(valueText).Active(true);
        }
        if (iapPriceButton) {
            iapPriceButton->SetInteractable(true);
            iapPriceButton->SetHandler(this, &ShopItemCard::OnClickBuy);
        }
        return;
    }
    const bool soldOut = _item->marketOfferSoldOut;
    // Sold out is decided first: a free gift then reads CLAIMED and a priced one SOLD. Otherwise
    // it is FREE or the price.
    const std::string text = soldOut ? (_item->marketFreeGift ? "CLAIMED" : "SOLD")
                                     : (_item->marketFreeGift ? "FREE" : Grouped(_item->priceGems));
    SetGemPriceText(text, kPriceWhite);
    if (!gemPriceButton) return;
    gemPriceButton->SetInteractable(!soldOut);
    ApplyGemButtonVisual(gemPriceButton, _item->marketFreeGift);
    if (const Image* face = gemPriceButton->GetNode().GetComponent<Image>()) {
        // Taken after the free look is applied, so that the face handed to LockedButton later is
        // the one this item really wears.
        _gemLiveFace = face->GetSprite();
        _gemLiveTint = face->GetColor();
    }
    _lockedForGems = false;
    if (soldOut) {
        // Replaces a buy handler that an earlier Setup may have left on the button.
        gemPriceButton->SetHandler(this, [] {});
    } else {
        gemPriceButton->SetHandler(this, &ShopItemCard::OnClickBuy);
    }
}

void ShopItemCard::SetGemPriceText(const std::string& text, Color color) {
    if (!gemPriceText) return;
    // Without its gem the label takes the gem's room too, so that FREE and CLAIMED sit in the button's middle.
    const Widget gem = gemPriceButton ? Widget(gemPriceButton).Find("GemIcon") : Widget();
    // With a hidden gem 40 wide the left margin becomes -40, and with a visible one it is 0.
    const float spare = gem && !gem->IsActive() ? gem->SizeDelta().x : 0;
    if (gemPriceText->Style().margins.left != -spare) gemPriceText->Edit().margins = {-spare, 0, 0, 0};
    gemPriceText->SetText(text);
    gemPriceText->Edit().bold = true;
    gemPriceText->SetColor(color);
}

void ShopItemCard::SetButtonChildImages(const Ref<Button>& button, bool active, const Image* rootImage) {
    if (!button) return;
    for (Image* image : button->GetNode().GetComponentsInChildren<Image>(Inactive::Include)) {
        // The button's own face and images on nodes that carry a text are left alone, so hiding
        // the decoration does not hide the label.
        if (image != rootImage && !image->GetNode().GetComponent<Text>()) Widget(image->GetNode()).Active(active);
    }
}

Sprite ShopItemCard::MarketFreeButtonSprite() {
    // Loaded at the first call and shared by all cards from then on.
    static const Sprite sprite = Assets::LoadSprite(MarketFreeButtonSpritePath);
    return sprite;
}

void ShopItemCard::ApplyGemButtonVisual(const Ref<Button>& button, bool free) {
    if (!button) return;
    Image* root = button->GetNode().GetComponent<Image>();
    // For a priced item this is the only change: the child images come back and the button's face
    // is not touched.
    SetButtonChildImages(button, !free, root);
    if (!root || !free) return;
    const Sprite sprite = MarketFreeButtonSprite();
    root->SetSprite(sprite);
    // A sprite with a border is sliced so that its corners keep their shape when the button is
    // stretched.
    root->SetType(sprite.HasBorder() ? ImageType::Sliced : ImageType::Simple);
    root->SetColor(sprite ? kWhite : kFreeFallback);
}

void ShopItemCard::ApplyGemPackState() {
    if (!ShopCatalogue::IsDailyGemPack(_item)) return;
    const PlayerProfile* profile = Profile();
    const int remaining = profile ? profile->gemPackRemainingPortions : 0;
    // Update calls this repeatedly, so the texts are rebuilt only when the number of portions has
    // changed.
    if (remaining == _gemPackAppliedRemaining) return;
    _gemPackAppliedRemaining = remaining;
    // The pack has run out or there is no profile: the item's own value text and price return and
    // the button works again.
    if (remaining < 1) {
        if (valueText) {
            valueText->SetText(_item->valueText);
            Widget(valueText).Active(!_item->valueText.empty());
        }
        if (iapPriceButton) iapPriceButton->SetInteractable(true);
        if (iapPriceText && !_iapPriceOriginal.empty()) iapPriceText->SetText(_iapPriceOriginal);
        return;
    }
    // The profile cannot be null here, since without one the count is 0 and the branch above has
    // returned. A stored daily amount below 1 falls back to the standard one.
    const int daily = profile->gemPackDailyAmount < 1 ? GemPassScreen::DailyAmount : profile->gemPackDailyAmount;
    const bool grantedToday = profile->gemPackLastGrantDay == GemPassScreen::TodayUtc();
    if (valueText) {
        valueText->SetText(fmt::format("ACTIVE - {} LEFT\n<size=70%><color=#FFD75A>+{}{}</color></size>", remaining,
                                       daily, grantedToday ? "/DAY - NEXT TOMORROW" : "/DAY - LOG-IN READY"));
        Widget(valueText).Active(true);
    }
    // The whole of another purchase has to fit. Ending exactly at the cap is still allowed; one
    // portion more disables the button and shows the maximum.
    const bool capped = remaining + GemPassScreen::PortionsPerPurchase > GemPassScreen::StackCap;
    if (iapPriceButton) iapPriceButton->SetInteractable(!capped);
    if (iapPriceText) {
        iapPriceText->SetText(capped ? "MAX " + std::to_string(GemPassScreen::StackCap)
                                     : OrElse(_iapPriceOriginal, _item->priceUsdDisplay));
    }
}

void ShopItemCard::ShowFreeLabel() {
    SetGemPriceText("FREE", kPriceWhite);
    ApplyGemButtonVisual(gemPriceButton, true);
}

void ShopItemCard::SetGemPurchaseInteractable(bool available, bool affordable, bool free) {
    // Cards with a money price have their gem button hidden, so they are skipped here.
    if (!gemPriceButton || !Widget(gemPriceButton)->IsActiveInHierarchy()) return;
    const bool notSoldOut = !_item || !_item->marketOfferSoldOut;
    // Short of gems applies only to an unsold item that has a price to pay, so neither a sold nor
    // a free one asks for gems.
    const bool shortOfGems = notSoldOut && !affordable && !free && _item;
    // While a purchase is in flight every price only waits, and one short of gems stays as it was.
    if (available) ShowGemShortage(shortOfGems);
    // Comes after the gray face is set or removed, so this line has the last word on whether the
    // button is interactable.
    gemPriceButton->SetInteractable(notSoldOut && (affordable || free) && available);
    if (shortOfGems) SetGemPriceText(Grouped(_item->priceGems) + "\n<size=62%>NEED GEMS</size>", kNeedGems);
}

// Short of gems, the price button wears the gray face and a tap tells how many more it takes.
void ShopItemCard::ShowGemShortage(bool shortOfGems) {
    // Nothing to do for a card that is neither short now nor gray from before. One that was gray
    // goes on, to get its live face back.
    if (!shortOfGems && !_lockedForGems) return;
    _lockedForGems = shortOfGems;
    const auto profile = GameServices::Player();
    // A price of 500 with 320 gems lacks 180. Without a profile the whole price is lacking.
    const int lacking = _item->priceGems - (profile ? profile->gems : 0);
    LockedButton::Set(Widget(gemPriceButton), shortOfGems, _gemLiveFace, LockedButton::NeedMoreGems(lacking),
                      _gemLiveTint);
}

void ShopItemCard::SetMarketActionState(bool available, bool affordable, bool free, bool busy,
                                        const std::string& busyLabel, bool retry, const std::string& retryLabel) {
    if (!gemPriceButton || !Widget(gemPriceButton)->IsActiveInHierarchy()) return;
    // Busy wins over retry, and retry over the ordinary state, so a running purchase cannot be
    // tapped again.
    if (busy) {
        gemPriceButton->SetInteractable(false);
        SetGemPriceText(IsBlank(busyLabel) ? "PROCESSING..." : busyLabel, kPriceWhite);
    } else if (retry) {
        // A retry ignores whether the gems suffice, because it continues a purchase that has
        // already been started.
        gemPriceButton->SetInteractable(available);
        SetGemPriceText(IsBlank(retryLabel) ? "RETRY" : retryLabel, kRetry);
    } else {
        SetGemPurchaseInteractable(available, affordable, free);
        // Writes the label in every ordinary case, which also clears a PROCESSING or RETRY text
        // left from before.
        ApplyGemPriceIdleState(affordable, free);
    }
}

void ShopItemCard::ApplyGemPriceIdleState(bool affordable, bool free) {
    if (!gemPriceText || !_item) return;
    const std::string price = Grouped(_item->priceGems);
    // Tested before free, so that a gift already taken reads CLAIMED and not FREE.
    if (_item->marketOfferSoldOut) return SetGemPriceText(free ? "CLAIMED" : "SOLD", kPriceWhite);
    if (free) return SetGemPriceText("FREE", kPriceWhite);
    if (affordable) return SetGemPriceText(price, kPriceWhite);
    SetGemPriceText(price + "\n<size=62%>NEED GEMS</size>", kNeedGems);
}

void ShopItemCard::SetOfferLocked(const std::string& label) {
    // Also part of ViewportKey, so a card seen locked can be counted once more after it is
    // unlocked.
    _offerLocked = true;
    _offerLockedLabel = IsBlank(label) ? "LOCKED" : label;
    if (iapPriceButton) iapPriceButton->SetInteractable(false);
    if (iapPriceText) iapPriceText->SetText(_offerLockedLabel);
}

void ShopItemCard::OnClickBuy() {
    if (_item && _onBuy) _onBuy(_item);
}

std::string ShopItemCard::ViewportKey() const {
    const std::string id = _item ? _item->itemId : "";
    const std::string product = _item ? _item->iapProductId : "";
    // Item a with product p on the tab Gem gives "a|p|Gem|unlocked". The same item on another tab
    // has a key of its own and is counted separately.
    return id + "|" + product + "|" + _presentationTab + "|" + (_offerLocked ? "locked" : "unlocked");
}

float ShopItemCard::VisibleFractionInViewport() const {
    if (!_presentationViewport) return 0;
    const Rect card = GetNode().WorldRect();
    const Rect view = _presentationViewport->WorldRect();
    const float area = std::max(0.0f, card.width) * std::max(0.0f, card.height);
    // A collapsed card counts as unseen, which also avoids a division by zero below.
    if (area <= 0.01f) return 0;
    // The overlap runs from the larger left edge to the smaller right edge, and is 0 when the two
    // do not meet. A card of 200 by 300 with 150 of its width in view gives 45000 / 60000 = 0.75.
    const float w = std::max(0.0f, std::min(card.x + card.width, view.x + view.width) - std::max(card.x, view.x));
    const float h = std::max(0.0f, std::min(card.y + card.height, view.y + view.height) - std::max(card.y, view.y));
    return std::clamp(w * h / area, 0.0f, 1.0f);
}

void ShopItemCard::Update() {
    if (!ShopCatalogue::IsDailyGemPack(_item)) return;
    _gemPackPollTimer -= Time::UnscaledDelta();
    if (_gemPackPollTimer > 0) return;
    // Two checks a second are enough for a count that changes rarely. Unscaled time keeps them
    // going while the game's time is slowed or stopped.
    _gemPackPollTimer = 0.5f;
    ApplyGemPackState();
}

void ShopItemCard::LateUpdate() {
    if (!_item || !_presentationViewport || !GetNode().IsActiveInHierarchy()) return;
    const std::string key = ViewportKey();
    // Leaves before the geometry is measured once this key has been reported.
    if (ViewportImpressionsThisRun.contains(key)) return;
    const float fraction = VisibleFractionInViewport();
    if (fraction < ViewportThreshold) {
        // The time in view must be unbroken: a card that slips below the threshold starts again
        // from zero.
        _viewportVisibleFor = 0;
        return;
    }
    _viewportVisibleFor += Time::UnscaledDelta();
    // The key is inserted only after the hold time is reached, and the event is sent only by the
    // call that really added it.
    if (_viewportVisibleFor < ViewportHoldSeconds || !ViewportImpressionsThisRun.insert(key).second) return;
    AnalyticsTracker::Track(
        "shop_item_viewport_impression",
        {{"offer_id", _item->itemId},
         {"product_id", _item->iapProductId},
         {"tab", _presentationTab},
         {"category", ToString(_item->category)},
         {"placement", _item->category == ShopCategory::Packs ? "packs_tab_viewport" : "shop_tab_viewport"},
         {"visible_fraction", fraction},
         {"is_iap", _item->priceType == ShopPriceType::Iap},
         {"progression_locked", _offerLocked}});
}

}  // namespace qv
