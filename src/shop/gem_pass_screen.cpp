// The gem pass's rules on the device and its overlay: a preview of the thirty days before it is bought, and the grid of
// days claimed, next and to come while it runs.
#include "shop/gem_pass_screen.h"

#include <cmath>

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/clock.h"
#include "base/data_assets.h"
#include "base/format.h"
#include "base/strings.h"
#include "base/time.h"
#include "core/profile/player_profile.h"
#include "engine/assets/assets.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "platform/prefs.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(GemPassScreen);

namespace {

// Each Top and Bottom pair feeds GradientImage: the bottom colour is the solid base and the top
// colour fades out over it.
constexpr Color BgTop{0.118f, 0.086f, 0.216f, 0.985f}, BgBottom{0.045f, 0.035f, 0.1f, 0.995f};
constexpr Color CardTop{0.216f, 0.173f, 0.353f, 1}, CardBottom{0.137f, 0.106f, 0.235f, 1};
constexpr Color DoneTop{0.125f, 0.235f, 0.145f, 1}, DoneBottom{0.075f, 0.145f, 0.09f, 1};
constexpr Color NextTop{0.42f, 0.32f, 0.1f, 1}, NextBottom{0.255f, 0.185f, 0.055f, 1};
constexpr Color Gold{0.937f, 0.76f, 0.31f, 1}, GoldSoft{0.937f, 0.76f, 0.31f, 0.55f};
constexpr Color MutedText{0.68f, 0.63f, 0.8f, 1};
constexpr float FadeSeconds = 0.18f;

Sprite GradientSprite() {
    // Generated on first use and then shared. One column of 64 rows is enough, since the image is
    // stretched over its parent.
    static const Sprite sprite = Sprite::Generate(1, 64, [](int, int y) { return GemPassScreen::GradientPixel(y); });
    return sprite;
}

Sprite GlowSprite() {
    static const Sprite sprite = Sprite::Generate(64, 64, [](int x, int y) {
        // 31.5 is the middle of pixel indices 0 to 63. Opacity falls to zero at a radius of 32,
        // and squaring softens the edge: at radius 16 it is 0.5 * 0.5 = 0.25. The corners lie
        // further out and are clamped to zero.
        const float r = std::hypot(x - 31.5f, y - 31.5f);
        const float a = std::clamp(1 - r / 32, 0.0f, 1.0f);
        return Color{1, 1, 1, a * a};
    });
    return sprite;
}

// Anchored at a point; the pivot follows the anchor's edge.
Widget Place(Widget widget, float ax, float ay, Vec2 position, Vec2 size) {
    // With the pivot on the anchored edge, offsets measure from edge to edge: at ay = 1 a y of -64
    // puts the widget's top 64 units below the parent's top.
    const float py = ay >= 0.999f ? 1 : ay <= 0.001f ? 0 : 0.5f;
    return widget.Place({ax, ay}, size, position, {0.5f, py});
}

Widget GradientImage(Widget parent, const std::string& name, Color top, Color bottom) {
    // The base image is returned, and the fading layer is stretched inside it, so a caller that
    // lays out the result moves both.
    Widget image = parent.Add(name).Image(bottom);
    image.Add(name + "Top").Stretch().Image(GradientSprite()).Tint(top);
    return image;
}

Widget NewText(Widget parent, const char* name, const std::string& text, float size, Color color, bool bold = true,
               float spacing = 0) {
    return parent.Add(name).Text(text, {.size = size, .bold = bold, .color = color, .spacing = spacing});
}

const ShopItemData* PassItem() { return DataAssets::Load<ShopItemData>("Shop/ShopItem_gempack_daily"); }

int ShownDailyAmount(const PlayerProfile* profile) {
    // A missing profile or a stored amount below 1 shows the standard daily amount instead.
    return profile && profile->gemPackDailyAmount >= 1 ? profile->gemPackDailyAmount : GemPassScreen::DailyAmount;
}

void TrackScreenEvent(const char* eventName, const PlayerProfile* profile, std::string_view source,
                      std::string_view mode) {
    // Negative counts are reported as 0, and a null profile gives 0 as well.
    const int remaining = profile ? std::max(0, profile->gemPackRemainingPortions) : 0;
    AnalyticsTracker::Track(
        eventName, {{"product_id", GemPassScreen::ProductId},
                    {"source", OrElse(source, "unknown")},
                    {"mode", OrElse(mode, "unknown")},
                    {"active", GemPassScreen::IsActive(profile)},
                    {"remaining_portions", remaining},
                    {"run_granted", profile ? std::max(0, profile->gemPackRunGranted) : 0},
                    {"daily_amount", ShownDailyAmount(profile)},
                    {"granted_today", profile && profile->gemPackLastGrantDay == GemPassScreen::TodayUtc()},
                    {"cap_reached", remaining + GemPassScreen::PortionsPerPurchase > GemPassScreen::StackCap}});
}

void BuildSlot(Widget parent, int day, int daily, const std::string& gemSprite, bool granted, bool next,
               bool grantedToday) {
    // The body is inset by 2 units, so the plate's tint remains visible as a thin border, gold for
    // the next day.
    Widget slot = parent.Add("Day" + std::to_string(day)).Sliced("ui/plate").Tint(next ? Gold : Color{0, 0, 0, 0.45f});
    // The negative stretch lets the glow reach 26 units past the slot on each side. It is added
    // before the body, which covers its middle.
    if (next) slot.Add("Glow").Stretch(-26).Image(GlowSprite()).Tint({Gold.r, Gold.g, Gold.b, 0.35f});
    Widget body = GradientImage(slot, "Body",
                                granted ? DoneTop
                                : next  ? NextTop
                                        : CardTop,
                                granted ? DoneBottom
                                : next  ? NextBottom
                                        : CardBottom)
                      .Stretch(2);
    Place(NewText(body, "DayLabel", "DAY " + std::to_string(day), 21, granted ? MutedText : Gold, true, 6), 0.5f, 1,
          {0, -19}, {230, 26});
    if (!gemSprite.empty()) {
        Place(body.Add("Icon").Icon(gemSprite), 0.5f, 0.5f, {-40, -6}, {64, 64})
            .Tint(granted ? Color{1, 1, 1, 0.4f} : kWhite);
    }
    Place(NewText(body, "Amount", "+" + std::to_string(daily), 36, granted ? MutedText : kWhite), 0.5f, 0.5f, {34, -6},
          {130, 46});
    // Once today's portion has been paid, the next slot belongs to a later login; before that it
    // is today's. Days further ahead get no footer.
    const std::string footer = granted ? "CLAIMED" : next ? (grantedToday ? "NEXT LOGIN" : "TODAY - LOG IN") : "";
    if (footer.empty()) return;
    Place(NewText(body, "Footer", footer, 18, granted ? Color{0.55f, 0.85f, 0.55f, 1} : Gold, true, 4), 0.5f, 0,
          {0, 19}, {230, 24});
}

}  // namespace

// Dividing by 63 rather than 64 makes the last row fully opaque; row 0 is fully clear.
Color GemPassScreen::GradientPixel(int row) { return {1, 1, 1, std::clamp(row, 0, 63) / 63.0f}; }

// This key is compared as text with the profile's last grant day and with the stored seen mark, so
// all three must keep the same format.
std::string GemPassScreen::TodayUtc() { return Clock::UtcNow().DayKey(); }

// A pass with no portions left counts as inactive, which also turns the badge off even if it paid
// today.
bool GemPassScreen::IsActive(const PlayerProfile* profile) { return profile && profile->gemPackRemainingPortions > 0; }

std::string GemPassScreen::OwnerKey(const PlayerProfile* profile) { return profile ? profile->playerId : ""; }

void GemPassScreen::MockDailyTick(PlayerProfile& profile) {
    // A result of 0 means nothing was paid, and no toast appears. The count in the toast is read
    // after the grant.
    if (const int gems = StorePurchaseGrants::GrantGemPassPortion(profile, TodayUtc())) {
        Toast::Show(fmt::format("+{} Gems - Daily Gem Pack ({} left)", gems, profile.gemPackRemainingPortions), 2.5f);
    }
}

bool GemPassScreen::ShouldShowBadge(const PlayerProfile* profile) {
    // The seen mark holds a date under a key for the player, so accounts on one device don't share
    // it and it lapses by itself when the UTC day changes.
    return IsActive(profile) && profile->gemPackLastGrantDay == TodayUtc() && !OwnerKey(profile).empty() &&
           Prefs::GetString(SeenPrefix + OwnerKey(profile)) != TodayUtc();
}

void GemPassScreen::MarkBadgeSeen(const PlayerProfile* profile) {
    // Without a player id nothing is written, which matches ShouldShowBadge, where such a profile
    // has no badge.
    if (!OwnerKey(profile).empty()) Prefs::SetString(SeenPrefix + OwnerKey(profile), TodayUtc());
}

void GemPassScreen::Open() {
    if (GameServices::Instance() && GameServices::Player()) OpenActive(GameServices::Player().get(), "main_menu_entry");
}

void GemPassScreen::OpenDetails(std::string source) {
    const PlayerProfile* profile = GameServices::Player().get();
    source = OrElse(source, "unknown");
    // Recorded for both views; the "gem_pass_screen_opened" event follows separately, from
    // OpenActive or from the preview branch.
    TrackScreenEvent("gem_pass_details_opened", profile, source, IsActive(profile) ? "active" : "preview");
    if (IsActive(profile)) return OpenActive(profile, source);
    TrackScreenEvent("gem_pass_screen_opened", profile, source, "preview");
    // The preview shows one full purchase with nothing claimed, so the progress bar starts empty.
    BuildCore(0, PortionsPerPurchase, DailyAmount, false, true);
}

void GemPassScreen::OpenActive(const PlayerProfile* profile, std::string source) {
    if (!profile) return;
    MarkBadgeSeen(profile);
    TrackScreenEvent("gem_pass_screen_opened", profile, source, "active");
    // Claimed and remaining portions together set the grid's length: 12 granted and 18 remaining
    // give 30 slots, with day 13 as the next one.
    BuildCore(std::max(0, profile->gemPackRunGranted), std::max(0, profile->gemPackRemainingPortions),
              ShownDailyAmount(profile), profile->gemPackLastGrantDay == TodayUtc(), false);
}

void GemPassScreen::TrackBuyCta(const PlayerProfile* profile, std::string source) {
    TrackScreenEvent("gem_pass_buy_cta_clicked", profile, source, IsActive(profile) ? "extend" : "initial_purchase");
}

std::string GemPassScreen::CurrentLocalizedPrice() {
    const ShopItemData* item = PassItem();
    // The price is display text from the item's data and may be empty; BuildCore then points to
    // the purchase button instead.
    return item ? item->priceUsdDisplay : "";
}

std::string GemPassScreen::LoadGemSprite() {
    // The pass's own icon comes first, then that of the smallest gem pack. An empty result makes
    // the slots leave out their icon.
    if (const ShopItemData* item = PassItem(); item && !item->icon.empty()) return item->icon;
    const ShopItemData* tiny = DataAssets::Load<ShopItemData>("Shop/ShopItem_gem_tiny");
    return tiny ? tiny->icon : "";
}

Widget GemPassScreen::BuildCore(int granted, int remaining, int daily, bool grantedToday, bool preview) {
    const int total = granted + remaining;
    const std::string price = preview ? CurrentLocalizedPrice() : "";
    Widget root = Widget::Overlay("GemPassOverlay", 500);
    GemPassScreen& screen = root.With<GemPassScreen>();
    OverlayRegistry::Join(&screen, OverlayKind::GemPass);
    // The backdrop takes taps so that they don't reach the menu underneath.
    GradientImage(root, "Dim", BgTop, BgBottom).Stretch().CatchTaps();
    Place(root.Add("Aurora").Image(GlowSprite()).Tint({Gold.r, Gold.g, Gold.b, 0.1f}), 0.5f, 1, {0, -60}, {1500, 420});
    Place(NewText(root, "TitleShadow", "GEMS", 68, {0, 0, 0, 0.55f}, true, 14), 0.5f, 1, {3, -67}, {800, 90});
    Place(NewText(root, "Title", "GEMS", 68, Gold, true, 14), 0.5f, 1, {0, -64}, {800, 90});
    Place(root.Add("Divider").Image(GoldSoft), 0.5f, 1, {0, -150}, {560, 3});
    const std::string subtitle =
        preview
            ? fmt::format("100 Gems now  -  +{} Gems every login day for {} days  -  no day is ever lost  -  {}", daily,
                          total, IsBlank(price) ? "price shown on purchase button" : price + " on the purchase button")
            : fmt::format("+{} Gems every day you log in  -  {} portions left  -  no day is ever lost", daily,
                          remaining);
    Place(NewText(root, "Subtitle", subtitle, 28, MutedText, false), 0.5f, 1, {0, -180}, {1500, 40});
    Widget frame = Place(root.Add("ProgressFrame").Image({0, 0, 0, 0.6f}), 0.5f, 1, {0, -224}, {1204, 30});
    Widget track = frame.Add("ProgressBg").Stretch(2).Image({0.08f, 0.06f, 0.15f, 1});
    // The fill's right anchor is the claimed share, for instance 12 / 30 = 0.4 of the track. The
    // check keeps an empty pass from dividing by zero.
    if (total > 0) {
        GradientImage(track, "ProgressFill", Gold, {0.72f, 0.52f, 0.16f, 1})
            .Anchors({0, 0}, {std::clamp(static_cast<float>(granted) / total, 0.0f, 1.0f), 1});
    }
    Place(NewText(root, "ProgressLabel", fmt::format("{} / {}", granted, total), 21, kWhite), 0.5f, 1, {0, -224},
          {300, 30});
    Widget scroll = root.Add("Scroll").Anchors({0.5f, 0}, {0.5f, 1}).Pivot({0.5f, 0.5f});
    // The height is relative to the overlay: 288 less, or 144 at each end. Moving it down by 128
    // leaves 272 units for the header and 16 at the bottom.
    scroll.Size({1620, -288}).Position({0, -128}).Image({0, 0, 0, 0.18f});
    // Six cells of 250 and five gaps of 16 take 1580 units, which leaves room for the padding
    // within the 1620 of the scroll area. Changing the cell size or the columns means checking
    // this sum again.
    Widget content = scroll.ScrollContent()
                         .Grid({.cell = {250, 158},
                                .spacing = {16, 16},
                                .columns = 6,
                                .align = Align::Top,
                                .padding = {10, 18, 10, 18}})
                         .FitHeight();
    const std::string gem = LoadGemSprite();
    for (int day = 1; day <= total; ++day) {
        // A preview marks no day as next, so all of its slots look like days to come.
        BuildSlot(content, day, daily, gem, day <= granted, day == granted + 1 && !preview, grantedToday);
    }
    // The game's round close button, as every popup has.
    Place(root.Add("Close").Icon(PopupFrame::kCloseSprite), 1, 1, {-70, -66}, {84, 84}).Button(&screen, [root] {
        root.Destroy();
    });
    // Starts fully transparent; Update brings the overlay in.
    root.Group(0);
    return root;
}

void GemPassScreen::Update() {
    if (_fade >= FadeSeconds) return;
    // Unscaled time lets the fade run even while game time is stopped. The overlay settles from a
    // scale of 1.03 to 1: halfway through, it is at 1.015. The clamp makes the last step land
    // exactly on full opacity, after which the early return ends the work.
    _fade += Time::UnscaledDelta();
    const float a = std::clamp(_fade / FadeSeconds, 0.0f, 1.0f);
    Widget(this).Group(a).Scale(1.03f - 0.03f * a);
}

}  // namespace qv
