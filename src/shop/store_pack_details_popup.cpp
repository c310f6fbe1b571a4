/*
 * Shows one store pack in a popup, fits it to the screen and passes the player's confirmation back
 * to the opener. Show rejects what it can't display, settles what happens to a popup that is
 * already open, then fills the fields that Build reads. Build lays out the chrome and the
 * contents, and RefreshSafeArea places and scales the panel once its widgets exist. The popup ends
 * in Close, reached directly when it is dismissed or replaced, and through ConfirmPurchase when
 * the purchase is accepted; the opener's callback runs after that.
 */
#include "shop/store_pack_details_popup.h"

#include <algorithm>

#include "analytics/analytics_tracker.h"
#include "base/data_assets.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/item_database.h"
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "ui/common/back_key.h"
#include "ui/common/localization_manager.h"
#include "ui/common/popup_frame.h"

namespace qv {
namespace {

using namespace StorePackDisclosure;

constexpr Color kDefaultPanel{0.14f, 0.115f, 0.235f, 1};

std::string OfferId(const ShopItemData* item) { return item ? item->itemId : std::string(); }
std::string ProductId(const ShopItemData* item) { return item ? item->iapProductId : std::string(); }

FontSource FontIfPresent(const char* path) { return Assets::Has(path) ? FontSource(path) : FontSource(); }

void ApplyFont(const Widget& text, const char* path) {
    // Both fonts are looked up once, on the first call, and kept for the life of the program. A
    // font that was absent then stays empty, and the label keeps the font it had.
    static const FontSource title = FontIfPresent(StorePackDetailsPopup::PathFontBold);
    static const FontSource body = FontIfPresent(StorePackDetailsPopup::PathFontBody);
    // This compares addresses, not text: an equal string stored elsewhere would select the body
    // font.
    const FontSource& font = path == StorePackDetailsPopup::PathFontBold ? title : body;
    Text* label = text ? text->GetComponent<Text>() : nullptr;
    if (label && font) label->Edit().font = font;
}

}  // namespace

using Popup = StorePackDetailsPopup;

void Popup::Show(const Widget& parent, const ShopItemData* item, ConfirmAction onConfirm, std::string source) {
    if (!parent || !item) return;
    if (item->category != ShopCategory::Packs) {
        Log::Warning("[StorePackDetails] Refused non-pack item: {}", item->itemId);
        return;
    }
    if (Popup* open = Instance()) {
        // Packs are compared by pointer. The open popup keeps its first callback and source; the
        // ones passed to this call are dropped.
        if (open->_item == item) {
            Widget(open).ToFront();
            return;
        }
        // Replacing a pack is not counted as a dismissal, hence false.
        open->Close(false);
    }
    const Widget root = parent.Add("StorePackDetailsPopup").Stretch().ToFront();
    auto& popup = root.With<StorePackDetailsPopup>();
    BackKey::Join(popup, [&popup] { popup.Close(true); });
    // Build reads the item, so the fields are set between creating the component and building it.
    popup._item = item;
    popup._onConfirm = std::move(onConfirm);
    popup._source = IsBlank(source) ? "unknown" : std::move(source);
    popup._rootRect = root;
    popup.Build();
    AnalyticsTracker::Track("store_pack_details_opened",
                            {{"offer_id", item->itemId},
                             {"product_id", item->iapProductId},
                             {"source", popup._source},
                             {"reward_count", static_cast<int>(BuildRewardEntries(item).size())}});
}

void Popup::Build() {
    const std::vector<RewardEntry> entries = BuildRewardEntries(_item);
    // BuildChrome takes its colours from _progression and _theme, so both are set before it runs.
    _progression = IsProgressionPack(_item);
    _theme = ThemeFor(_item);
    BuildChrome(PanelLayoutFor(static_cast<int>(entries.size()), _progression));
    if (PanelLayoutFor(static_cast<int>(entries.size()), _progression).dense)
        BuildDisclosure(entries);
    else
        BuildSingleColumn(entries);
    // Forced, so the first fit happens even if the stored screen and safe area already match.
    RefreshSafeArea(true);
}

void Popup::BuildChrome(const PanelLayout& layout) {
    const Widget root(this);
    // The backdrop belongs to the root, not to the safe area, so it also covers the margins that
    // the panel keeps clear of.
    root.Add("Backdrop").Stretch().Image(kBlack.WithAlpha(0.84f)).CatchTaps().Button(this, [this] { Close(true); });
    root["Backdrop"].NoFeedback();
    _safeRoot = root.Add("SafeArea").Stretch();
    _panelRect = _safeRoot.Add("Panel")
                     .Centered({layout.width, layout.height})
                     .Sliced(PathPanelBg, _progression ? _theme.panel : kDefaultPanel)
                     .CatchTaps();
    if (_progression) {
        _panelRect.Add("PremiumTopGlow").Top({1060, 230}, {0, -8}).Image(PathGlowOval, _theme.glow);
        _panelRect.Add("PremiumFooterGlow")
            .Bottom({1010, 165}, {0, 4})
            .Image(PathGlowOval, _theme.accent.WithAlpha(0.075f));
    }
    // A progression pack's frame is white moved 12% towards the accent, with the alpha put back to
    // 1 whatever the accent's own alpha is.
    const Color frame = _progression ? Lerp(kWhite, _theme.accent, 0.12f).WithAlpha(1) : kWhite;
    _panelRect.Add("OrnateFrame").Stretch().Sliced(PathPopupFrame, frame);
    // The game's frame: the pack's name on its ribbon, and the round close that the backdrop and CANCEL also are.
    const std::string name = _item->displayName.empty() ? "Pack" : _item->displayName;
    PopupFrame::TitleBand(_panelRect, ToUpper(name), layout.bannerWidth);
    PopupFrame::CloseButton(_panelRect, [this] { Close(true); });
}

std::string Popup::AssuranceText(const ShopItemData* item) { return LocalizationManager::Get(AssuranceKey(item)); }

// The item database is asked first. Failing that, the key becomes an asset path, so "Potion" is
// looked for as "Items/Item_Potion"; null means that neither has it.
const ItemData* Popup::ResolveItem(std::string_view itemKey) {
    if (IsBlank(itemKey)) return nullptr;
    if (const ItemData* item = ItemDatabase::GetByName(itemKey)) return item;
    const std::string key = "Items/Item_" + std::string(itemKey);
    return DataAssets::Exists(key) ? DataAssets::Load<ItemData>(key) : nullptr;
}

void Popup::ApplyTitleFont(const Widget& text) { ApplyFont(text, PathFontBold); }
void Popup::ApplyBodyFont(const Widget& text) { ApplyFont(text, PathFontBody); }

void Popup::ConfirmPurchase() {
    // The flag lets one confirmation through, so a second tap neither repeats the events nor runs
    // the callback again.
    if (_confirmed || !_item) return;
    _confirmed = true;
    AnalyticsTracker::Track(
        "store_pack_buy_cta_clicked",
        {{"offer_id", OfferId(_item)}, {"product_id", ProductId(_item)}, {"source", _source}, {"details_open", true}});
    AnalyticsTracker::Track("purchase_confirmation_accepted", {{"offer_id", OfferId(_item)},
                                                               {"product_id", ProductId(_item)},
                                                               {"source", _source},
                                                               {"confirmation_surface", "store_pack_details"},
                                                               {"is_revenue", false}});
    // Close destroys the popup's widget, so the item and the callback are copied to locals first
    // and no member is read after it.
    const ShopItemData* item = _item;
    const ConfirmAction confirm = _onConfirm;
    Close(false);
    if (confirm) confirm(item);
}

void Popup::Close(bool trackDismissal) {
    if (trackDismissal && !_confirmed && _item) {
        AnalyticsTracker::Track("store_pack_details_dismissed",
                                {{"offer_id", OfferId(_item)}, {"product_id", ProductId(_item)}, {"source", _source}});
    }
    Widget(this).Destroy();
}

// The panel stays inside the safe area and is scaled to fit it, up to a little above its own size.
void Popup::RefreshSafeArea(bool force) {
    if (!_rootRect || !_safeRoot || !_panelRect) return;
    const Vec2 screen = Screen::Size();
    const int width = std::max(1, static_cast<int>(screen.x)), height = std::max(1, static_cast<int>(screen.y));
    Rect safe = Screen::SafeArea();
    // A platform that reports an empty safe area gets the whole screen instead.
    if (safe.width <= 0 || safe.height <= 0) safe = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    const bool changed = _fitted.Refit(safe, {static_cast<float>(width), static_cast<float>(height)});
    // Update calls this repeatedly, so the layout work below is skipped while the screen and safe
    // area stay the same.
    if (!force && !changed) return;
    // The world rectangle read next must reflect pending layout changes.
    Layout::Update();
    Rect root = _rootRect->WorldRect();
    if (root.width <= 0.5f || root.height <= 0.5f) root = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    Rect area = root.Intersection(safe);
    // An overlap below 60% of the root in either direction is ignored in favour of the full root:
    // with a root 2000 wide, an area 1100 wide (55%) is dropped.
    if (area.width < 0.6f * root.width || area.height < 0.6f * root.height) area = root;
    const auto fraction = [](float value, float from, float size) {
        return std::clamp((value - from) / size, 0.f, 1.f);
    };
    // Anchors are fractions of the root. For a root from 0 to 2000 and an area from 100 to 1900,
    // the horizontal anchors are 0.05 and 0.95.
    _safeRoot.Anchors({fraction(area.Left(), root.x, root.width), fraction(area.Bottom(), root.y, root.height)},
                      {fraction(area.Right(), root.x, root.width), fraction(area.Top(), root.y, root.height)});
    // The new anchors change the safe root's size, which is measured next.
    Layout::Update();
    const Vec2 room = _safeRoot->Size(), panel = _panelRect->Size();
    // The tighter direction decides, after 48 units are taken off the room in each. A room 1000
    // wide and a panel 1190 wide give 952 / 1190 = 0.8. The inner limits of 1 prevent a division
    // by zero and a negative scale.
    _panelRect.Scale(std::max(0.01f, std::min({PreferredPanelScale, std::max(1.f, room.x - 48) / std::max(1.f, panel.x),
                                               std::max(1.f, room.y - 48) / std::max(1.f, panel.y)})));
}

}  // namespace qv
