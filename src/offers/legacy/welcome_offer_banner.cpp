/*
 * Shows the welcome offer as a card with its remaining time, or a call to choose a hero once the
 * purchase is made. Ensure creates and registers the one instance, then builds and refreshes it;
 * the base class's tick repeats RefreshVisibility about once a second, which also keeps the
 * countdown moving. A tap opens the offer's popup, and that popup's callback refreshes the card
 * without waiting for the tick.
 */
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "offers/legacy/offer_banner_art.h"
#include "offers/legacy/offer_banners.h"
#include "offers/shop_item_data.h"
#include "offers/welcome_offer_manager.h"
#include "offers/welcome_offer_popup.h"

namespace qv::legacy {

using namespace OfferBannerArt;

void WelcomeOfferBanner::Ensure(const Widget& parent) {
    // Only one banner is registered at a time; _active is freed again in OnDestroy.
    if (!parent || _active) return;
    WelcomeOfferBanner& banner = parent.Add("WelcomeOfferBanner").Stretch().With<WelcomeOfferBanner>();
    _active = &banner;
    // OnTap hands this parent to the popup.
    banner._parent = parent;
    banner.Build();
    banner.RefreshVisibility();
}

bool WelcomeOfferBanner::IsBannerVisible() {
    return _active && _active->_card && _active->_card->IsActiveInHierarchy();
}

void WelcomeOfferBanner::OnDestroy() {
    if (_active == this) _active = nullptr;
}

void WelcomeOfferBanner::Build() {
    BuildCard("OfferChest", {282, 186}, {-220, -224});
    _card.Add("PackageBg")
        .Stretch()
        .Sliced(Assets::TryLoadSprite(PathPackageBg), {0.025f, 0.055f, 0.12f, 0.97f})
        .CatchTaps(false);
    _heroGlow = _card.Add("HeroGlow")
                    .Place({0.25f, 0.59f}, {132, 112})
                    .Image(Assets::TryLoadSprite(PathGlow), kPurpleGlow)
                    .CatchTaps(false);
    _packageIcon = _card.Add("PackageIcon")
                       .Place({0.25f, 0.59f}, {126, 106})
                       .Icon(Assets::TryLoadSprite(PathPackageIcon))
                       .CatchTaps(false);
    _headlineText =
        BannerText(_card, "Headline", "2-STAR VAELITH", 20, {0.86f, 0.82f, 1, 1}, {0.43f, 0.57f}, {0.82f, 0.79f});
    _detailText = BannerText(_card, "Detail", "EPIC TANK", 14, {0.7f, 0.84f, 1, 1}, {0.43f, 0.36f}, {0.97f, 0.55f});
    _timerText = BannerText(_card, "Timer", "", 17, {0.984f, 0.957f, 0.741f, 1}, {0.04f, 0.04f}, {0.96f, 0.27f});
    _premiumBorder = _card.Add("PremiumBorder").Stretch();
    // If the art is missing, the border stays an empty widget without an Image, a case
    // RefreshVisibility tests for.
    if (const Sprite border = Assets::TryLoadSprite(PathBorderEpic)) _premiumBorder.Sliced(border).CatchTaps(false);
    BuildAlert("Alert_Red", "Bg", {0.8f, 0.153f, 0.204f, 1}, "Text_Count", 32, 2);
}

void WelcomeOfferBanner::RefreshVisibility() {
    if (!_card) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const bool pending = profile && WelcomeOfferManager::HasPendingHeroChoice(*profile);
    // A purchase still waiting for its hero keeps the card up whether or not the offer itself
    // would still show. Either way a profile is present, so the code after the early return may
    // dereference it.
    const bool visible = !IsBlocked() && (pending || (profile && WelcomeOfferManager::ShouldShowInMainMenu(*profile)));
    if (_card->IsActive() != visible) _card.Active(visible);
    // Reports each change from hidden to shown: a card that a popup covers and then uncovers calls
    // this twice, while steady refreshes add nothing.
    if (visible && !_wasVisible && profile)
        WelcomeOfferPopup::TrackImpression(WelcomeOfferManager::LoadOfferForProfile(*profile), "main_menu_banner");
    // Has to be stored before the early return. Otherwise hiding would go unnoticed and the next
    // appearance would not be reported.
    _wasVisible = visible;
    if (!visible) return;
    _headlineText.SetText(pending ? "CHOOSE YOUR HERO" : "2-STAR VAELITH")
        .Tint(pending ? Color{0.7f, 0.84f, 1, 1} : Color{0.86f, 0.82f, 1, 1});
    _detailText.SetText(pending ? "PURCHASE COMPLETE" : "EPIC TANK")
        .Tint(pending ? Color{0.7f, 0.84f, 1, 1} : Color{0.8f, 0.35f, 1, 1});
    // RemainingText is asked for only when nothing is pending; a finished purchase has no
    // countdown on the card.
    _timerText.SetText(pending ? "TAP TO CLAIM" : "ENDS  " + WelcomeOfferManager::RemainingText(*profile));
    _heroGlow.Tint(pending ? kBlueGlow : kPurpleGlow);
    if (_premiumBorder->GetComponent<Image>()) SetIcon(_premiumBorder, pending ? PathBorderRare : PathBorderEpic);
    const ShopItemData* offer = WelcomeOfferManager::LoadOfferForProfile(*profile);
    // Without an icon of its own the offer keeps the one the card already shows.
    if (offer && !offer->icon.empty()) SetIcon(_packageIcon, offer->icon);
}

void WelcomeOfferBanner::OnTap() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // The profile and its offer are looked up anew at the tap, not kept from the last refresh.
    // Without a profile the popup is given a null offer.
    const ShopItemData* offer = profile ? WelcomeOfferManager::LoadOfferForProfile(*profile) : nullptr;
    // The callback goes through a Ref because the banner can be destroyed while the popup is open.
    WelcomeOfferPopup::Show(
        _parent, offer,
        [self = Ref<WelcomeOfferBanner>(this)] {
            if (self) self->RefreshVisibility();
        },
        "banner");
}

}  // namespace qv::legacy
