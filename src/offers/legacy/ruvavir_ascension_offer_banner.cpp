/*
 * Shows the ascension offer as a card and opens its popup on a tap. Ensure creates the one
 * instance, builds its widgets and refreshes it at once; from then on the base class's tick calls
 * RefreshVisibility, which decides whether the card shows and rewrites its texts and art. The
 * impression flag and the show counter are static, so they outlive a destroyed banner and go on
 * counting for the next one.
 */
#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "offers/legacy/offer_banner_art.h"
#include "offers/legacy/offer_banners.h"
#include "offers/ruvavir_ascension_offer_manager.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/shop_item_data.h"

namespace qv::legacy {

using namespace OfferBannerArt;
using Ascension = RuvavirAscensionOfferManager;

void RuvavirAscensionOfferBanner::Ensure(const Widget& parent) {
    // While a banner is registered, further calls do nothing, even with another parent.
    if (!parent || _active) return;
    RuvavirAscensionOfferBanner& banner =
        parent.Add("RuvavirAscensionOfferBanner").Stretch().With<RuvavirAscensionOfferBanner>();
    _active = &banner;
    banner._parent = parent;
    // Build has to come before the refresh, which returns at once without a card.
    banner.Build();
    banner.RefreshVisibility();
}

bool RuvavirAscensionOfferBanner::IsBannerVisible() {
    // Asks about the whole hierarchy, so an active card under a hidden parent does not count as
    // visible.
    return _active && _active->_card && _active->_card->IsActiveInHierarchy();
}

void RuvavirAscensionOfferBanner::OnDestroy() {
    // Lets a later Ensure build a new banner.
    if (_active == this) _active = nullptr;
}

void RuvavirAscensionOfferBanner::Build() {
    BuildCard("RareHeroAscensionCard", {286, 186}, {-225, -224});
    _card.Add("Background")
        .Stretch()
        .Sliced(Assets::TryLoadSprite(PathBackground), {0.025f, 0.075f, 0.14f, 0.96f})
        .CatchTaps(false);
    _heroGlow = _card.Add("HeroGlow")
                    .Place({0.25f, 0.59f}, {130, 108})
                    .Image(Assets::TryLoadSprite(PathGlow), kBlueGlow)
                    .CatchTaps(false);
    _packageIcon = _card.Add("PackageIcon")
                       .Place({0.25f, 0.59f}, {120, 94})
                       .Icon(Assets::TryLoadSprite(PathPackageIcon))
                       .CatchTaps(false);
    // The wording set here is only a start; RefreshVisibility replaces it whenever the card is
    // visible.
    _titleText = BannerText(_card, "Title", "VAELITH", 23, {0.86f, 0.82f, 1, 1}, {0.42f, 0.57f}, {0.82f, 0.8f});
    _starsText =
        BannerText(_card, "Stars", "GUARANTEED MIN. 4 STARS", 17, {1, 0.8f, 0.28f, 1}, {0.42f, 0.34f}, {0.97f, 0.56f});
    _timerText = BannerText(_card, "Timer", "", 17, {0.98f, 0.95f, 0.74f, 1}, {0, 0.04f}, {1, 0.25f}, 8);
    _premiumBorder = _card.Add("Border").Stretch().Sliced(Assets::TryLoadSprite(PathBorderEpic)).CatchTaps(false);
    BuildAlert("Alert", "Background", {0.72f, 0.12f, 0.24f, 1}, "Mark", 29, 0);
}

void RuvavirAscensionOfferBanner::RefreshVisibility() {
    if (!_card) return;
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    const bool pending = profile && Ascension::HasPendingHeroChoice(*profile);
    // A pending choice keeps the card up whatever ShouldShow says, though not over a blocking
    // popup. Both ways need a profile, so visible implies that profile is not null, which the
    // lines after the early return rely on.
    const bool visible = !IsBlocked() && (pending || (profile && Ascension::ShouldShow(*profile)));
    if (_card->IsActive() != visible) {
        _card.Active(visible);
        // Counts changes from hidden to shown, not refreshes.
        if (visible) ++_bannerShows;
    }
    // Stands before the early return so that it also runs while the card is hidden.
    if (profile) Ascension::TrackGateOnce(profile.get());
    const ShopItemData* offer = Ascension::LoadOffer();
    // The flag is set only once an offer has loaded, because the event needs its id; until then
    // each later refresh tries again.
    if (visible && !_impressionTracked && offer) {
        _impressionTracked = true;
        AnalyticsTracker::Track("limited_offer_impression", {{"offer_id", offer->itemId},
                                                             {"source", "main_menu_banner"},
                                                             {"promotion_active", true},
                                                             {"banner_shows", _bannerShows}});
    }
    if (!visible) return;
    // A pending choice outranks the fixed contract: the card then takes the rare-hero wording and
    // the blue art.
    const bool fixed = !pending && Ascension::UsesFixedHeroContract(*profile);
    _titleText.SetText(fixed ? "VAELITH ASCENSION" : "RARE HERO");
    _starsText.SetText(fixed ? "GUARANTEED MIN. 4 STARS" : "ASCENSION  +90");
    // Without a window of its own on the device, the oldest contract's offer reads as permanent too.
    _timerText.SetText(pending ? "PURCHASED  •  CHOOSE HERO" : fixed ? "PERMANENT  •  ONE-TIME" : "PERMANENT");
    _heroGlow.Tint(fixed ? kPurpleGlow : kBlueGlow);
    SetIcon(_premiumBorder, fixed ? PathBorderEpic : PathBorderRare);
    SetIcon(_packageIcon, fixed && offer && !offer->icon.empty() ? offer->icon : PathPackageIcon);
}

void RuvavirAscensionOfferBanner::OnTap() {
    const ShopItemData* offer = Ascension::LoadOffer();
    // Without an offer there is no id to report, and the tap ends here without a popup.
    if (!offer) return;
    AnalyticsTracker::Track("limited_offer_banner_opened", {{"offer_id", offer->itemId}});
    // The popup may outlive the banner, so the callback holds a Ref and tests it before
    // refreshing.
    RuvavirAscensionOfferPopup::Show(
        _parent, nullptr,
        [self = Ref<RuvavirAscensionOfferBanner>(this)] {
            if (self) self->RefreshVisibility();
        },
        "banner");
}

}  // namespace qv::legacy
