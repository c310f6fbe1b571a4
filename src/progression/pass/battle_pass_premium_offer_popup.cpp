/*
 * Builds and runs the premium offer, a panel at the right edge of the screen over a blocker that
 * dismisses it when tapped. The widgets are built once, on first use, and then kept hidden between
 * showings. Show stores the caller's callbacks, places the panel inside the safe area, fills it
 * through Refresh and starts the slide-in. Refresh works out every changing text, the progress bar
 * and the state of the buy button from the season, profile and price it is given. The popup does
 * not buy anything itself: a press runs the caller's callback, and the caller reports progress
 * back through SetProcessing or Refresh.
 */
#include "progression/pass/battle_pass_premium_offer_popup.h"

#include <cmath>

#include "app/audio_manager.h"
#include "base/clock.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/definitions/hero_database.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui.h"
#include "progression/battle_pass_xp_tracker.h"
#include "progression/rules/battle_pass_rules.h"
#include "progression/rules/battle_pass_season.h"
#include "ui/common/back_key.h"
#include "ui/common/popup_frame.h"

namespace qv {

QV_COMPONENT(BattlePassPremiumOfferPopup);

namespace {

// The panel's art, from the game's own kit.
constexpr const char* LayerPanelBorder = "ui/popup_frame";
constexpr const char* LayerPanelDeco = "ui/flourish_gold";
constexpr const char* LayerPanelPattern = "ui/pattern";
constexpr const char* LayerPanelInnerGlow = "ui/inner_glow";
constexpr const char* LayerCardBackground = "ui/plate";
constexpr const char* LayerCardGradient = "ui/inset";
constexpr const char* LayerCardBorder = "ui/frame_gold";
constexpr const char* LayerCardInnerBorder = "ui/outline_thin";
constexpr const char* LayerEpicRibbon = "ui/ribbon_purple";
constexpr const char* LayerDividerDeco = "ui/divider";
constexpr const char* LayerPurchaseButton = "ui/button_yellow";
constexpr const char* LayerPurchaseDeco = "ui/sheen";
constexpr const char* LayerPurchaseGlow = "ui/glow_box";
constexpr const char* LayerCrownIcon = "icon/crown";
constexpr const char* LayerRewardIcon = "icon/star";
constexpr const char* LayerHeroGlow = "ui/glow_oval";
constexpr const char* LayerGemIcon = "icon/gems";
constexpr const char* LayerGoldIcon = "icon/coins";
constexpr const char* LayerChestIcon = "icon/chest_epic";
constexpr const char* LayerProgressBackground = "ui/bar_track";
constexpr const char* LayerProgressFill = "ui/bar_yellow";
constexpr const char* LayerCalendarIcon = "icon/clock";
// Counted in unscaled time by Entrance, so a changed game speed does not stretch it.
constexpr float kEntranceSeconds = 0.2f;
constexpr Color kGreyButton{0.47f, 0.43f, 0.53f, 1};

// Asks whether the key exists before loading, so absent art gives an empty Sprite that callers can
// test, not a failed load.
Sprite TryArt(const char* key) { return Assets::Has(key) ? Assets::TryLoadSprite(key) : Sprite(); }

// Places a child by its offset from the parent's centre, with y growing upwards. On the 888-high
// panel the edges are at 444 and -444, so the title at 384 is near the top and the footer at -397
// near the bottom.
Widget Centred(Widget parent, const char* name, float x, float y, float width, float height) {
    return parent.Add(name).Centered({width, height}, {x, y});
}

// Draws optional art on a widget that the caller has already placed. With a null key it paints a
// visible block of plain colour.
Widget AddImage(Widget parent, const char* name, Widget placed, const char* art, Color color, bool sliced = false) {
    const Sprite sprite = art ? TryArt(art) : Sprite();
    if (sprite) {
        if (sliced)
            placed.Sliced(sprite, color);
        else
            placed.Image(sprite, color);
    } else {
        placed.Image(color);
        // A decoration whose art is absent is hidden, since a flat block of its tint would cover
        // what lies beneath. The widget is still returned, so callers can go on setting it up or
        // find it by name.
        if (art) placed->SetActive(false);
    }
    return placed;
}

// Sliced art keeps its borders undistorted, so one sprite can frame the tall panel as well as a
// low strip. The inset is the gap left on each side of the parent.
Widget Decor(Widget parent, const char* name, float inset, const char* art, Color color) {
    return AddImage(parent, name, parent.Add(name).Stretch(inset), art, color, true);
}

// Makes single-line text that shrinks to fit and then ends in an ellipsis. The smallest size is 76
// percent of the wanted one but at least 12: for 17 it is 12.92. Spacing is given in units and
// turned into a percentage of the size, so 1.1 at size 21 becomes about 5.24.
Ref<Text> AddText(Widget placed, const std::string& text, float size, Color color, bool title, float spacing) {
    placed.Text(text, {.size = size,
                       .color = color,
                       .font = title ? FontSource("font/display") : FontSource("font/heavy"),
                       .minSize = std::max(12.0f, 0.76f * size),
                       .wrap = false,
                       .overflow = TextOverflow::Ellipsis,
                       .spacing = spacing * 100 / size});
    return placed;
}

// The kit's sliced art in `tint` where it is there, else a plain plate of `plain`.
void SlicedOrPlain(const Widget& placed, const char* art, Color tint, Color plain) {
    // Unlike AddImage, this keeps the widget visible without its art, because cards, the bar and
    // the buy button must still be seen.
    if (const Sprite sprite = TryArt(art))
        placed.Sliced(sprite, tint);
    else
        placed.Image(plain);
}

// One of the season's values on the strip: its icon, the figure and what it counts.
Ref<Text> AddValueItem(const Widget& strip, float x, const char* iconArt, float size, const char* label) {
    const Ref<Image> icon =
        AddImage(strip, "ValueIcon", Centred(strip, "ValueIcon", x, 26, size, size), iconArt, kWhite);
    icon->SetPreserveAspect(true);
    const Ref<Text> value =
        AddText(Centred(strip, "Value", x, -16, 136, 30), "0", 29, BattlePassPremiumOfferPopup::GoldSoft, true, 0.2f);
    // Raises the lower limit that AddText set, about 22 for size 29, to 24, so the figures stay
    // readable.
    value->SetAutoSize(24, 29);
    // Built directly and not through AddText because it needs bold type and an outline, which
    // AddText does not offer.
    Centred(strip, "Label", x, -43, 136, 20)
        .Text(label, {.size = 17,
                      .bold = true,
                      .color = {0.87f, 0.82f, 0.96f, 1},
                      .font = FontSource("font/heavy"),
                      .wrap = false,
                      .spacing = 1.05f * 100 / 17,
                      .outlineWidth = 0.12f,
                      .outlineColor = Color::Bytes(27, 11, 47, 230)});
    return value;
}

}  // namespace

// Shortens whole thousands alone, so no digits are lost: 12000 becomes "12K", while 12500 and 999
// go through Grouped in full. There is no step for millions, so 1000000 gives "1000K".
std::string BattlePassPremiumOfferPopup::ShortNumber(int64_t value) {
    if (value < 1000 || value % 1000 != 0) return Grouped(value);
    return std::to_string(value / 1000) + "K";
}

// Replaces the listed currency signs with letter codes: "₩5,900" becomes "KRW 5,900". A sign that
// is not in the table passes through unchanged, and a blank price becomes the fixed fallback.
std::string BattlePassPremiumOfferPopup::FontSafePrice(const std::string& price) {
    if (IsBlank(price)) return "$4.99";
    // Each code ends in a space to part it from the amount that follows the sign. For a sign after
    // the amount, that space ends up at the end of the text.
    static constexpr std::pair<const char*, const char*> kSigns[] = {
        {"₱", "PHP "}, {"₹", "INR "}, {"₩", "KRW "}, {"₽", "RUB "}, {"฿", "THB "}, {"₫", "VND "}, {"₺", "TRY "},
        {"₴", "UAH "}, {"₪", "ILS "}, {"₦", "NGN "}, {"₵", "GHS "}, {"₡", "CRC "}, {"₲", "PYG "}, {"₭", "LAK "},
        {"₮", "MNT "}, {"₾", "GEL "}, {"₸", "KZT "}, {"₼", "AZN "}, {"៛", "KHR "}, {"৳", "BDT "}};
    std::string safe = price;
    for (const auto& [sign, code] : kSigns) safe = Replace(safe, sign, code);
    return safe;
}

// The end of premium sales comes first, and the end of the season is used when no such cutoff is
// found. Both switch from days to hours below 86400 seconds and round up: 90000 seconds left reads
// as 2 days, 86399 seconds as 24 hours.
std::string BattlePassPremiumOfferPopup::RemainingLabel(const BattlePassData* season) {
    const DateTime now = Clock::UtcNow();
    DateTime cutoff;
    const auto days = [](TimeSpan left) { return static_cast<int64_t>(std::ceil(left.TotalSeconds() / 86400)); };
    const auto hours = [](TimeSpan left) {
        return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(left.TotalSeconds() / 3600)));
    };
    if (BattlePassXpTracker::TryGetPremiumPurchaseCutoffUtc(season, cutoff)) {
        const TimeSpan left = cutoff - now;
        // The expiry test must come before the rounding, because hours() never returns less than 1
        // and would show a passed cutoff as one hour left.
        if (left.ticks <= 0) return "PREMIUM SALES ENDED";
        if (left.TotalSeconds() >= 86400) return fmt::format("SALES CLOSE IN {} DAYS", days(left));
        return fmt::format("SALES CLOSE IN {} HOURS", hours(left));
    }
    // A null season and an end date that cannot be parsed both leave this empty and share the
    // neutral label.
    const std::optional<DateTime> end = season ? DateTime::Parse(season->seasonEndUtc) : std::nullopt;
    if (!end) return "LIMITED SEASON";
    const TimeSpan left = *end - now;
    if (left.ticks <= 0) return "SEASON ENDED";
    if (left.TotalSeconds() >= 86400) return fmt::format("{} DAYS LEFT", days(left));
    return fmt::format("{} HOURS LEFT", hours(left));
}

// Can be called any number of times, since an existing root means the widgets are there. Show and
// Refresh both call it, so neither depends on the other having run.
void BattlePassPremiumOfferPopup::Initialize() {
    if (!_root) Build();
}

// The order matters. The blocker is added before the panel so that it lies behind it, and
// BuildPanelFrame must run before the other builders because it sets the _panel they add to.
void BattlePassPremiumOfferPopup::Build() {
    // The group made here is what Entrance fades, so the backdrop and the panel appear together.
    _root = Widget(this).Add("BattlePassPremiumOffer").Stretch(0).Group();
    _root.Add("BackgroundDismissBlocker")
        .Stretch(0)
        .Image({0.012f, 0.006f, 0.035f, 0.28f})
        .Button(this, [this] { Hide(true); })
        .NoFeedback();
    // The back key takes the same path as the blocker and the close button, so each of them runs
    // the dismiss callback.
    BackKey::Join(_root, [this] { Hide(true); });
    BuildPanelFrame();
    BuildHeader();
    BuildCloseButton();
    BuildHeroShowcase();
    BuildProgress();
    BuildSeasonValue();
    BuildPurchaseButton();
    AddImage(_panel, "IconCalendar", Centred(_panel, "IconCalendar", -98, -397, 34, 34), LayerCalendarIcon, kWhite);
    _footerText =
        AddText(Centred(_panel, "DaysRemaining", 24, -397, 240, 28), "LIMITED SEASON", 20, TextOnPanel, false, 0.6f);
    // Built hidden, which keeps IsVisible false until Show turns the root on.
    _root->SetActive(false);
}

// Anchor and pivot both sit at the middle of the right edge, so the x offset is the gap between
// the panel's right side and the screen's, and more negative means further in.
void BattlePassPremiumOfferPopup::BuildPanelFrame() {
    _panel =
        _root.Add("PremiumSidePanel").Place({1, 0.5f}, {640, 888}, {-PanelRightMargin, PanelVerticalOffset}, {1, 0.5f});
    // The panel catches taps so that a touch between its controls does not fall through to the
    // blocker and close the offer.
    _panel.Image({0.13f, 0.065f, 0.22f, 0.998f}).CatchTaps().Shadow({0, 0, 0, 0.72f}, {-11, -12});
    // A first resting position; Show replaces it with one that allows for the safe area.
    _panelShownPosition = _panel->Position();
    _panel.Add("InnerVignette").Stretch(14).Image({0.015f, 0.008f, 0.045f, 0.26f});
    Decor(_panel, "LayerLabPanelPattern", 18, LayerPanelPattern, {0.77f, 0.63f, 1, 0.11f});
    Decor(_panel, "LayerLabPanelInnerGlow", 12, LayerPanelInnerGlow, {0.73f, 0.48f, 1, 0.24f});
    Decor(_panel, "LayerLabPanelBorder", 2, LayerPanelBorder, {0.91f, 0.73f, 0.43f, 1});
    AddImage(_panel, "LayerLabTopDeco", Centred(_panel, "LayerLabTopDeco", 0, 425, 370, 42), LayerPanelDeco, GoldSoft);
}

void BattlePassPremiumOfferPopup::BuildCloseButton() {
    // The game's round close button, as every popup has.
    Centred(_panel, "CloseXButton", 278, 395, 66, 66).Icon(PopupFrame::kCloseSprite).Button(this, [this] {
        Hide(true);
    });
}

void BattlePassPremiumOfferPopup::BuildHeader() {
    // The title on the game's purple ribbon, as every popup's.
    Centred(_panel, "TitleRibbon", -20, 384, 540, 100).Sliced(PopupFrame::kRibbonSprite).CatchTaps();
    AddText(Centred(_panel, "TitleLabel", -20, 390, 360, 54), "PREMIUM BATTLE PASS", 30, GoldSoft, true, 1)->GetNode();
    // AddText returns the text component, so the widget is fetched again by name to add the
    // shadow. Renaming the label means changing both places.
    _panel["TitleLabel"].Shadow({0.17f, 0.035f, 0.24f, 0.9f}, {2, -3});
    // The season text here is a filler until Refresh writes the real name, as are the figures in
    // the sections below.
    _seasonText = AddText(Centred(_panel, "SeasonLabel", 0, 337, 500, 30), "SEASON 1: GLOAM TRIALS", 21, GoldOnPanel,
                          false, 1.1f);
    AddImage(_panel, "HeaderDividerDeco", Centred(_panel, "HeaderDividerDeco", 0, 315, 440, 15), LayerDividerDeco,
             GoldSoft.WithAlpha(0.74f));
}

void BattlePassPremiumOfferPopup::BuildHeroShowcase() {
    const Widget showcase = Centred(_panel, "HeroShowcase", 0, 170, 580, 286);
    SlicedOrPlain(showcase, LayerCardBackground, {0.09f, 0.035f, 0.16f, 0.9f}, {0.09f, 0.035f, 0.16f, 0.9f});
    Decor(showcase, "EpicGradient", 5, LayerCardGradient, {0.51f, 0.25f, 0.76f, 0.4f});
    Decor(showcase, "HeroGoldBorder", 0, LayerCardBorder, {0.96f, 0.79f, 0.5f, 0.42f});
    Decor(showcase, "HeroInnerBorder", 6, LayerCardInnerBorder, {0.75f, 0.5f, 1, 0.38f});
    AddImage(showcase, "HeroGlow", Centred(showcase, "HeroGlow", 0, 18, 450, 276), LayerHeroGlow,
             EpicTint.WithAlpha(0.3f));
    // Starts as a plain white image without a sprite; Refresh disables it when there is no
    // portrait, or a white rectangle would show.
    _heroImage = Centred(showcase, "SeraphineArt", 0, -2, 390, 270).Image(kWhite);
    const Widget ribbon = Centred(showcase, "EpicHeroRibbon", -203, 119, 144, 34);
    SlicedOrPlain(ribbon, LayerEpicRibbon, kWhite, {0.4f, 0.2f, 0.62f, 0.95f});
    AddText(ribbon.Add("EpicHeroLabel").Stretch({14, 3, 14, 3}), "EPIC HERO", 17, kWhite, false, 1);
    _heroNameText = AddText(Centred(showcase, "HeroName", 0, -88, 520, 38), "SERAPHINE", 37, GoldSoft, true, 1.2f);
    showcase["HeroName"].Shadow({0.08f, 0.01f, 0.13f, 0.95f}, {2, -3});
    _heroTierText = AddText(Centred(showcase, "HeroMeta", 0, -124, 520, 22), "10 SHARDS  •  TIERS 10 + 20", 18,
                            TextPrimary, false, 0.5f);
}

void BattlePassPremiumOfferPopup::BuildProgress() {
    _headlineText =
        AddText(Centred(_panel, "TierLabel", -158, 7, 250, 26), "TIER 0 OF 30", 20, TextPrimary, false, 0.55f);
    _progressText =
        AddText(Centred(_panel, "XpLabel", 142, 7, 300, 26), "0 / 3,000 PASS XP", 20, TextOnPanel, false, 0.25f);
    const Widget bar = Centred(_panel, "XpBarBackground", 0, -23, 560, 15);
    SlicedOrPlain(bar, LayerProgressBackground, {0.1f, 0.05f, 0.16f, 1}, {0.025f, 0.018f, 0.055f, 0.96f});
    bar.Outline({0.83f, 0.63f, 1, 0.45f}, {1, -1});
    // Inset by 2 so that the bar's edge stays visible around the fill.
    const Widget fill = bar.Add("XpBarFill").Stretch(2);
    if (const Sprite art = TryArt(LayerProgressFill))
        fill.Image(art, Gold);
    else
        fill.Image(Gold);
    // Refresh changes the filled fraction and not the width, so the art is revealed from the left
    // and not squeezed.
    fill.Filled(FillMethod::LeftToRight, 0);
    _progressFill = fill;
    const Widget pill = Centred(_panel, "ReadyPill", 0, -57, 540, 28).Image({0.055f, 0.022f, 0.1f, 0.82f});
    _readyText = AddText(pill.Add("ReadyLine").Stretch({10, 2, 10, 2}), "YOUR CURRENT XP ALREADY COUNTS", 18,
                         GoldOnPanel, false, 0.45f);
}

void BattlePassPremiumOfferPopup::BuildSeasonValue() {
    AddText(Centred(_panel, "SeasonValueTitle", 0, -91, 220, 22), "SEASON VALUE", 17, GoldSoft, false, 1.4f);
    const Widget strip = Centred(_panel, "SeasonValueStrip", 0, -164, 580, 112);
    SlicedOrPlain(strip, LayerCardBackground, {0.075f, 0.025f, 0.13f, 0.96f}, {0.075f, 0.025f, 0.13f, 0.96f});
    Decor(strip, "ValueStripGradient", 4, LayerCardGradient, {0.42f, 0.18f, 0.62f, 0.28f});
    Decor(strip, "ValueStripBorder", 0, LayerCardBorder, {0.95f, 0.77f, 0.47f, 0.48f});
    // Four items stand 144 apart on the 580-wide strip, and the separators fall midway between
    // them: -72 and 72 have theirs at 0.
    for (const float x : {-144.0f, 0.0f, 144.0f})
        Centred(strip, "ValueSeparator", x, 0, 1.5f, 78).Image({0.85f, 0.67f, 1, 0.24f});
    // Each row points to the member that will hold its text, so the loop below can fill all four.
    // The "REWARDS" figure goes to _heroValueText, which Refresh sets to the reward count and not
    // to anything about the hero.
    const struct {
        float x;
        const char* icon;
        float size;
        const char* label;
        Ref<Text>* value;
    } items[] = {{-216, LayerGemIcon, 44, "GEMS", &_gemValueText},
                 {-72, LayerGoldIcon, 48, "GOLD", &_goldValueText},
                 {72, LayerChestIcon, 62, "CHESTS", &_chestValueText},
                 {216, LayerRewardIcon, 40, "REWARDS", &_heroValueText}};
    for (const auto& item : items) *item.value = AddValueItem(strip, item.x, item.icon, item.size, item.label);
}

void BattlePassPremiumOfferPopup::BuildPurchaseButton() {
    // Added before the button so that it lies behind it. At 620 by 118 against 568 by 96, it shows
    // 26 at each side and 11 above and below.
    AddImage(_panel, "PurchaseGlow", Centred(_panel, "PurchaseGlow", 0, -286, 620, 118), LayerPurchaseGlow,
             {1, 0.72f, 0.16f, 0.34f}, true);
    _buyGlow = _panel["PurchaseGlow"];
    const Widget buy = Centred(_panel, "PurchaseButton", 0, -286, 568, 96);
    SlicedOrPlain(buy, LayerPurchaseButton, kWhite, Gold);
    // Kept apart from the button because Refresh and SetProcessing grey the image themselves,
    // besides turning interaction off.
    _buyImage = buy;
    buy.Button(this, &BattlePassPremiumOfferPopup::OnBuyPressed)
        .Tints({.normal = kWhite, .highlighted = {1, 0.96f, 0.84f, 1}, .pressed = {0.88f, 0.72f, 0.5f, 1}});
    _buyButton = buy;
    AddImage(buy, "LayerLabButtonDeco", buy.Add("LayerLabButtonDeco").Stretch(4), LayerPurchaseDeco,
             {1, 0.96f, 0.72f, 0.9f}, true);
    AddImage(buy, "CrownIcon", buy.Add("CrownIcon").Place({0, 0.5f}, {40, 40}, {57, 1}), LayerCrownIcon,
             {0.29f, 0.09f, 0.31f, 1});
    _buyLabel = AddText(buy.Add("PurchaseLabel").Stretch({82, 7, 22, 9}), "UNLOCK PREMIUM", 29,
                        {0.24f, 0.095f, 0.025f, 1}, true, 0.35f);
}

// Also false before the first build, when there is no root yet, so Update and Hide can rely on it
// at any time.
bool BattlePassPremiumOfferPopup::IsVisible() const { return _root && _root->IsActive(); }

// Calling it while the offer is open replaces both callbacks without running the old dismiss one.
// The position must be worked out before Entrance starts, since the slide is measured from it.
void BattlePassPremiumOfferPopup::Show(const BattlePassData* season, const PlayerProfile* profile,
                                       const std::string& price, bool processing, std::function<void()> onBuy,
                                       std::function<void()> onDismiss) {
    Initialize();
    _onBuy = std::move(onBuy);
    _onDismiss = std::move(onDismiss);
    _root.ToFront()->SetActive(true);
    RefreshPanelSafeAreaPosition();
    Refresh(season, profile, price, processing);
    RestartRoutine(_entrance, Entrance());
}

// Runs at each Show, so a changed screen or safe area is picked up the next time the offer opens.
void BattlePassPremiumOfferPopup::RefreshPanelSafeAreaPosition() {
    const Canvas* canvas = _panel ? _panel->GetComponentInParent<Canvas>() : nullptr;
    // The safe area is in screen pixels and the panel's position in canvas units, hence the scale.
    // The floor of 0.01 keeps the division below from being by zero.
    const float scale = canvas ? std::max(0.01f, canvas->ScaleFactor()) : 1;
    const Vec2 screen{std::max(1.0f, Screen::Width()), std::max(1.0f, Screen::Height())};
    const Rect safe = Screen::SafeArea();
    // An empty safe area, or one reaching outside the screen, is ignored and counts as no inset.
    const bool valid = safe.width > 0 && safe.height > 0 && safe.x >= 0 && safe.y >= 0 && safe.Right() <= screen.x &&
                       safe.Top() <= screen.y;
    // For a screen 2400 wide, a safe right edge at 2310 and a scale of 1.5, the inset is 90 pixels
    // or 60 canvas units, added to the margin. The limit of a quarter of the screen, here 600
    // pixels, keeps an odd value from pushing the panel far inwards.
    const float inset = std::clamp(valid ? screen.x - safe.Right() : 0.0f, 0.0f, screen.x / 4);
    _panelShownPosition = {-(inset / scale + PanelRightMargin), PanelVerticalOffset};
    _panel->SetPosition(_panelShownPosition);
}

// Slides the panel in from 118 units to the right while the whole group fades in. _entering holds
// the button's pulse still meanwhile.
Routine BattlePassPremiumOfferPopup::Entrance() {
    _entering = true;
    CanvasGroup* group = _root->GetComponent<CanvasGroup>();
    const Vec2 start = _panelShownPosition + Vec2{118, 0};
    float elapsed = 0;
    while (elapsed < kEntranceSeconds) {
        const float t = std::clamp(elapsed / kEntranceSeconds, 0.0f, 1.0f);
        // Eases out: fast at first, then slowing. Halfway through the time, e is 1 - 0.125 =
        // 0.875, so 14.75 of the 118 units are left.
        const float e = 1 - std::pow(1 - t, 3.0f);
        if (group) group->SetAlpha(e);
        _panel->SetPosition(start + (_panelShownPosition - start) * e);
        co_await NextFrame();
        elapsed += Time::UnscaledDelta();
    }
    // The loop ends once the time is used up, usually without a step at exactly 1, so the final
    // alpha and position are set here.
    if (group) group->SetAlpha(1);
    _panel->SetPosition(_panelShownPosition);
    _entering = false;
}

void BattlePassPremiumOfferPopup::Update() {
    if (!IsVisible()) return;
    // The pulse runs between 0.99 and 1.01, about once every 2.4 seconds. While processing or
    // entering, the scale is still written as 1, so the button returns to its true size and does
    // not freeze mid-pulse.
    const float scale = _processing || _entering ? 1 : 1 + 0.01f * std::sin(2.6f * Time::Realtime());
    if (_buyButton) _buyButton->GetNode().SetScale({scale, scale});
    if (_buyGlow) _buyGlow->GetNode().SetScale({scale, scale});
}

// Rewrites every changing part from its arguments, so it can be called again whenever the profile,
// price or purchase state changes. It does not make a hidden offer visible.
void BattlePassPremiumOfferPopup::Refresh(const BattlePassData* season, const PlayerProfile* profile,
                                          const std::string& price, bool processing) {
    Initialize();
    _processing = processing;
    const BattlePassXpTracker::Gate sales = BattlePassXpTracker::CanPurchasePremium(season);
    // Remembered so that SetProcessing can turn the button back on later without having the season
    // at hand.
    _purchaseAvailable = sales.allowed;
    const int xp = profile ? std::max(0, profile->battlePassXp) : 0;
    // At least 1, because the bar divides by it. A missing season therefore gives 0 / 1 and an
    // empty bar.
    const int maxXp = season ? std::max(1, season->MaxXp()) : 1;
    const int tier = season ? season->CurrentTierForXp(xp) : 0;
    const int tierCount = season ? static_cast<int>(season->tiers.size()) : 0;
    // The hero is looked up by id and then by display name. If that yields no portrait, the icon
    // from the premium track's summary is used further down.
    const HeroData* hero = HeroDatabase::GetById("Seraphine");
    if (!hero) hero = HeroDatabase::GetByDisplayName("Seraphine");
    std::string portrait = hero && !hero->portrait.empty() ? hero->portrait : std::string();

    const BattlePassRules::PremiumTrackSummary track =
        season ? BattlePassRules::SummarizePremiumTrack(*season, profile, "Seraphine")
               : BattlePassRules::PremiumTrackSummary{};
    if (portrait.empty()) portrait = track.heroIcon;
    // Experience beyond the maximum fills the bar and no more: 3500 of 3000 is clamped to 1, while
    // the text beside it still shows the full figure.
    _progressFill->SetFillAmount(std::clamp(static_cast<float>(xp) / static_cast<float>(maxXp), 0.0f, 1.0f));
    // The portrait key is checked against the assets too, as a name in the data does not prove
    // that the picture exists.
    const bool hasPortrait = !portrait.empty() && Assets::Has(portrait);
    if (hasPortrait) _heroImage->SetSprite(portrait);
    _heroImage->SetPreserveAspect(true);
    _heroImage->SetEnabled(hasPortrait);
    _seasonText->SetText(season ? ToUpper(season->seasonName) : "GLOAM PASS");
    // Tier 0 means that no tier has been reached, so a general heading takes the place of "TIER
    // 0".
    _headlineText->SetText(tier < 1 ? "PREMIUM PROGRESS"
                                    : fmt::format("TIER {}  <color=#BFA8E9>OF {}</color>", tier, tierCount));
    _progressText->SetText(fmt::format("<color=#FFD061>{}</color> / {} PASS XP", Grouped(xp), Grouped(maxXp)));
    _readyText->SetText(track.ready == 0 ? "YOUR CURRENT XP ALREADY COUNTS"
                                         : fmt::format("<color=#FFD061>{}</color> PREMIUM REWARD{} READY", track.ready,
                                                       track.ready == 1 ? "" : "S"));
    _heroNameText->SetText("SERAPHINE");
    _heroTierText->SetText(track.heroTiers.empty()
                               ? "EPIC HERO REWARDS"
                               : fmt::format("{} SHARDS  •  TIERS {}", track.heroShards, Join(track.heroTiers, " + ")));
    _gemValueText->SetText(Grouped(track.gems));
    _goldValueText->SetText(ShortNumber(track.gold));
    _chestValueText->SetText(Grouped(track.chests));
    _heroValueText->SetText(Grouped(track.rewards));
    const std::string unlock =
        "<size=108%>UNLOCK PREMIUM</size>\n<size=63%>ONE-TIME  •  " + FontSafePrice(price) + "</size>";
    // Processing takes priority over a closed sales window. A refusal for another reason keeps the
    // unlock text and the price, but the button is still disabled below.
    if (processing)
        _buyLabel->SetText("PROCESSING...");
    else if (!_purchaseAvailable && sales.errorCode == "battlepass_purchase_window_closed")
        _buyLabel->SetText("PREMIUM SALES ENDED");
    else
        _buyLabel->SetText(unlock);
    const bool enabled = !processing && _purchaseAvailable;
    _buyButton->SetInteractable(enabled);
    _buyImage->SetColor(enabled ? kWhite : kGreyButton);
    _footerText->SetText(RemainingLabel(season));
}

// A light update for when a purchase starts. Turning processing off restores just the button's
// interaction; the label and colour keep their processing look until Refresh runs. Before the
// widgets are built, it merely stores the flag.
void BattlePassPremiumOfferPopup::SetProcessing(bool processing) {
    _processing = processing;
    if (_buyButton) _buyButton->SetInteractable(!processing && _purchaseAvailable);
    if (!processing || !_buyLabel) return;
    _buyLabel->SetText("PROCESSING...");
    _buyImage->SetColor(kGreyButton);
}

void BattlePassPremiumOfferPopup::OnBuyPressed() {
    // Stops a second press while a purchase runs. The flag is not set here, so the callback's
    // owner must set it through SetProcessing or Refresh.
    if (_processing) return;
    AudioManager::PlayButtonClick();
    if (_onBuy) _onBuy();
}

// A hidden offer returns at once, so one showing cannot report its dismissal twice. Pass false to
// close without running the dismiss callback.
void BattlePassPremiumOfferPopup::Hide(bool notifyDismiss) {
    if (!IsVisible()) return;
    _entrance.Stop();
    _entering = false;
    // A stopped entrance can leave the panel partway through its slide, so it is put back at its
    // resting place.
    _panel->SetPosition(_panelShownPosition);
    _root->SetActive(false);
    _processing = false;
    _onBuy = nullptr;
    if (notifyDismiss) {
        // The callback is moved out and the member cleared before the call, so it may open the
        // offer again: the new _onDismiss is then neither wiped afterwards nor written over the
        // function still running. Clearing is explicit because a moved-from std::function has no
        // specified content.
        const std::function<void()> dismiss = std::move(_onDismiss);
        _onDismiss = nullptr;
        if (dismiss) dismiss();
    }
}

}  // namespace qv
