// The shop's tab strip: the tabs made at run time, their labels and icons, their places and the current tab's style.
#include "engine/assets/assets.h"
#include "engine/ui/ui.h"
#include "shop/shop_controller.h"

namespace qv {
namespace {

constexpr float TabStripMaxWidth = 1600;
constexpr float TabStripSidePadding = 44;
constexpr float TabGap = 30;
constexpr float TabIconSize = 42;
constexpr float TabIconLeftInset = 12;
// A tab narrower than this shows "Resources" in place of "Resource Packs".
constexpr float CompactResourceTabThreshold = 220;
constexpr const char* TabChestIconPath = "icon/chest_golden";
constexpr const char* TabHeroPacksIconPath = "icon/heroes";
constexpr const char* TabResourcePacksIconPath = "icon/bag";
constexpr const char* TabGemIconPath = "icon/gem";
constexpr const char* TabGoldIconPath = "icon/coins";
constexpr const char* TabMarketIconPath = "icon/shop";

// Inactive texts count too, so a hidden label is still found. Callers must expect null, for a
// missing button as well as for one without a text.
Ref<Text> FirstText(const Ref<Button>& button) {
    if (!button) return nullptr;
    const auto texts = button->GetNode().GetComponentsInChildren<Text>(Inactive::Include);
    return texts.empty() ? nullptr : texts.front();
}

// A copy of the gem tab, with no listeners and its first child as the focus.
Ref<Button> CloneTab(const Ref<Button>& model, const char* name, const char* label, Widget& focus) {
    // The copy joins the model's own parent, which the strip's layout relies on: it takes the
    // parent of the first tab as the parent of all.
    Widget clone = Widget(model).Parent().AddCopyOf(model).Named(name);
    Ref<Button> button = clone;
    button->ClearAction();
    // A model without children gives an empty focus widget, not an error.
    focus = clone->ChildCount() > 0 ? Widget(clone->Child(0)) : Widget();
    if (const Ref<Text> text = FirstText(button)) text->SetText(label);
    return button;
}

void ConfigureShopTab(const Ref<Button>& button, const char* label, const char* iconPath) {
    if (!button) return;
    if (const Ref<Text> text = FirstText(button)) text->SetText(label);
    Widget tab = button;
    // An icon from an earlier call is used again, so configuring a tab repeatedly does not pile up
    // icons.
    Widget icon = tab.Find("TabIcon") ? tab.Find("TabIcon") : tab.Add("TabIcon");
    const Sprite sprite = Assets::TryLoadSprite(iconPath);
    // Anchored to the tab's left edge at half its height. When the sprite cannot be loaded the
    // icon is hidden, so no blank square is drawn.
    icon.Place({0, 0.5f}, {TabIconSize, TabIconSize}, {TabIconLeftInset, 0}, {0, 0.5f})
        .Icon(sprite)
        .Shadow({0, 0, 0, 0.72f}, {1.5f, -1.5f})
        .Active(static_cast<bool>(sprite));
}

// Sets both looks in full, so that a tab which stops being current loses the bold, the gold and
// the larger icon.
void ApplyTabLabelStyle(const Ref<Button>& button, bool active) {
    const Ref<Text> text = FirstText(button);
    if (!text) return;
    text->Edit().bold = active;
    text->SetColor(active ? Color{1, 0.89f, 0.48f, 1} : Color{0.77f, 0.72f, 0.80f, 1});
    if (const Widget icon = Widget(button).Find("TabIcon")) {
        icon.Tint(active ? kWhite : Color{0.82f, 0.80f, 0.88f, 0.76f}).Scale(active ? 1.06f : 1.0f);
    }
}

}  // namespace

// Null for a tab that has not been made and for categories without one, such as Welcome. Both
// callers cope with that.
Ref<Button> ShopController::TabButton(ShopCategory tab) const {
    switch (tab) {
        case ShopCategory::Chest: return tabChestButton;
        case ShopCategory::Packs: return _tabPacksButton;
        case ShopCategory::ResourcePacks: return _tabResourcePacksButton;
        case ShopCategory::Gem: return tabGemButton;
        case ShopCategory::Gold: return tabGoldButton;
        case ShopCategory::Market: return tabMarketButton;
        default: return nullptr;
    }
}

void ShopController::EnsureShopTabs() {
    // The added tabs are copies of the gem tab, so without it none of them is made. Each is made
    // only while missing, which lets this method run again without duplicates.
    if (tabGemButton) {
        if (!tabMarketButton) tabMarketButton = CloneTab(tabGemButton, "Tap_Text_Market", "Market", tabMarketFocus);
        if (!_tabPacksButton)
            _tabPacksButton = CloneTab(tabGemButton, "Tap_Text_HeroPacks", "Hero Packs", _tabPacksFocus);
        if (!_tabResourcePacksButton) {
            _tabResourcePacksButton =
                CloneTab(tabGemButton, "Tap_Text_ResourcePacks", "Resource Packs", _tabResourcePacksFocus);
        }
    }
    for (const Ref<Button>& button : {tabGoldButton, tabGemButton}) {
        if (button) Widget(button).Active(true);
    }
    ConfigureShopTab(tabChestButton, "Chests", TabChestIconPath);
    ConfigureShopTab(_tabPacksButton, "Hero Packs", TabHeroPacksIconPath);
    ConfigureShopTab(_tabResourcePacksButton, "Resource Packs", TabResourcePacksIconPath);
    ConfigureShopTab(tabGemButton, "Gems", TabGemIconPath);
    ConfigureShopTab(tabGoldButton, "Gold", TabGoldIconPath);
    ConfigureShopTab(tabMarketButton, "Market", TabMarketIconPath);
    // Comes last, because the layout counts the tabs that exist and sets the resource tab's label
    // according to its width.
    LayoutShopTabs();
}

void ShopController::LayoutShopTabs() {
    std::vector<Ref<Button>> strip;
    for (const ShopCategory tab : {ShopCategory::Chest, ShopCategory::Packs, ShopCategory::ResourcePacks,
                                   ShopCategory::Gem, ShopCategory::Gold, ShopCategory::Market}) {
        // Missing tabs take no slot; those present share the whole width.
        if (const Ref<Button> button = TabButton(tab)) strip.push_back(button);
    }
    if (strip.empty()) return;
    Widget parent = Widget(strip.front()).Parent();
    const Widget outer = parent.Parent();
    // The safe area's width is preferred, then that of the strip's surroundings. A width of 1 or
    // less counts as not laid out yet, and with neither usable 1920 is assumed.
    const float available = _shopSafeAreaRoot && _shopSafeAreaRoot->LocalRect().width > 1
                                ? _shopSafeAreaRoot->LocalRect().width
                            : outer && outer->LocalRect().width > 1 ? outer->LocalRect().width
                                                                    : 1920;
    const int n = static_cast<int>(strip.size());
    const float gap = n >= 2 ? TabGap : 0;
    // With 1920 available, 1832 remain after the padding and are capped at 1600. Six tabs with
    // five gaps of 30 are then 241.7 wide each. With 1400 available they get 193.7, which is below
    // the compact threshold.
    const float usable = std::min(std::max(available - 2 * TabStripSidePadding, 1.0f), TabStripMaxWidth);
    const float width = (usable - gap * (n - 1)) / n;
    const float total = gap * (n - 1) + width * n;
    for (int i = 0; i < n; ++i) {
        Widget tab = strip[i];
        // Height and vertical place are read before the anchors and pivot change, so the scene's
        // values are kept and only the horizontal layout is replaced.
        const float y = tab->LocalPosition().y;
        const float height = tab->SizeDelta().y;
        tab.Anchors({0.5f, 0.5f}, {0.5f, 0.5f}).Pivot({0.5f, 0.5f});
        // Places each centre relative to the strip's middle. With six tabs of 241.7 the first is
        // at -679.2 and the last at 679.2.
        tab.Size({width, height}).Position({width / 2 - total / 2 + (width + gap) * i, y});
        // The focus line is 12 narrower than its tab, but at least 96 wide.
        if (const Widget line = tab.Find("LineFocus"))
            line.Size({std::max(width - 12, 96.0f), line->LocalRect().height});
        if (const Ref<Text> label = FirstText(strip[i])) {
            label->SetAutoSize(20, 30);
            label->Edit().wrap = false;
            // The left margin clears the icon, which ends at 12 + 42 = 54, and leaves 8 between it
            // and the text.
            label->Edit().margins = {62, 0, 8, 0};
        }
    }
    if (const Ref<Text> label = FirstText(_tabResourcePacksButton)) {
        label->SetText(width < CompactResourceTabThreshold ? "Resources" : "Resource Packs");
    }
    parent.Size({total, parent->SizeDelta().y});
}

void ShopController::UpdateTabLabelStyles(ShopCategory current) {
    for (const ShopCategory tab : {ShopCategory::Chest, ShopCategory::Packs, ShopCategory::ResourcePacks,
                                   ShopCategory::Gem, ShopCategory::Gold, ShopCategory::Market}) {
        // Runs over all the tabs, not just the new one, so that the previous tab is dimmed too.
        ApplyTabLabelStyle(TabButton(tab), tab == current);
    }
}

}  // namespace qv
