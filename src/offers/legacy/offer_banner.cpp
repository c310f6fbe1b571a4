/*
 * Drives the refresh of both banners and builds the pieces they have in common. Update calls the
 * subclass's RefreshVisibility about once a second, and the builders hang their widgets on _card.
 * BuildCard therefore has to run before BuildAlert.
 */
#include "base/time.h"
#include "engine/assets/assets.h"
#include "heroes/hero_unlock_popup.h"
#include "offers/legacy/offer_banner_art.h"
#include "offers/legacy/offer_banners.h"
#include "offers/ruvavir_ascension_offer_popup.h"
#include "offers/welcome_offer_popup.h"
#include "tutorial/tutorial_popup.h"

namespace qv::legacy {

using namespace OfferBannerArt;

bool OfferBanner::IsBlocked() {
    return TutorialPopup::IsShowing() || HeroUnlockPopup::IsOpen() || WelcomeOfferPopup::IsOpen() ||
           RuvavirAscensionOfferPopup::IsOpen();
}

void OfferBanner::Update() {
    const float now = Time::UnscaledNow();
    if (now < _nextTick) return;
    // Counted from now and not from the last due time, so a long frame leads to one refresh and
    // not to several in a row.
    _nextTick = now + 1;
    RefreshVisibility();
}

Widget OfferBanner::BuildCard(std::string_view name, Vec2 size, Vec2 position) {
    // This fill is all but transparent; the ground the player sees is added by each subclass's
    // Build.
    _card =
        Widget(this).Add(name).Place({1, 1}, size, position).Image({1, 1, 1, 0.001f}).Button(this, [this] { OnTap(); });
    _card.NoFeedback();
    return _card;
}

void OfferBanner::BuildAlert(std::string_view name, std::string_view background, Color backgroundColor,
                             std::string_view mark, float markSize, float markInset) {
    const Widget alert = _card.Add(name).Place({1, 1}, {46, 46}, {-22, -18});
    alert.Image(Assets::TryLoadSprite(PathAlertBorder), kBlack).CatchTaps(false);
    alert.Add(background)
        .Stretch({2, 2, 2, 2})
        .Image(Assets::TryLoadSprite(PathAlertBg), backgroundColor)
        .CatchTaps(false);
    BannerText(alert, mark, "!", markSize, kWhite, {0, 0}, {1, 1}).Stretch({0, markInset, 0, markInset});
}

Widget OfferBanner::BannerText(const Widget& parent, std::string_view name, std::string_view text, float size,
                               Color color, Vec2 anchorMin, Vec2 anchorMax, float inset) {
    const FontSource font = Assets::Has(PathFontBold) ? FontSource(PathFontBold) : FontSource();
    // Text shrinks to 60 percent of its size, but not below 9, before the ellipsis cuts it: size
    // 23 can go down to 13.8, while size 14 stops at 9 instead of 8.4.
    return parent.Add(name)
        .Anchors(anchorMin, anchorMax, {inset, 0, inset, 0})
        .Text(text, {.size = size,
                     .bold = true,
                     .color = color,
                     .font = font,
                     .minSize = std::max(9.0f, 0.6f * size),
                     .maxSize = size,
                     .wrap = false,
                     .overflow = TextOverflow::Ellipsis,
                     .maxLines = 1})
        .CatchTaps(false);
}

void OfferBanner::SetIcon(const Widget& image, std::string_view path) {
    // An empty widget, or one without an Image, is passed over.
    if (Image* shown = image ? image->GetComponent<Image>() : nullptr) {
        const Sprite sprite = Assets::TryLoadSprite(path);
        // A path that does not load leaves the present sprite standing. A sprite already shown is
        // not set again, so this can be called on every refresh.
        if (sprite && shown->GetSprite() != sprite) shown->SetSprite(sprite);
    }
}

}  // namespace qv::legacy
