/*
 * Runs the inventory overlay: a tabbed grid of item counts in which owned chests can be opened.
 * Open builds the screen from its template, and each tab tap goes through SelectTab, which stores
 * _filter and calls Populate. Populate rebuilds the grid from a fresh BuildEntries, so counts are
 * read from the profile each time and not kept. A finished chest opening is given Populate as
 * well, so the grid can catch up.
 */
#include "gear/inventory_screen.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "base/data_assets.h"
#include "base/format.h"
#include "base/log.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "gear/gear_display.h"
#include "shop/chest_open_cinematic.h"
#include "shop/trusted_chest_opener.h"
#include "ui/common/back_key.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/toast.h"
#include "ui/common/top_bar.h"

namespace qv {
namespace {

constexpr int kSortingOrder = 900;
// Each label is at once the tab's text, part of its widget name and the filter value, so labels
// must be unique. ALL is no item's group; Populate treats it as a special case.
constexpr std::string_view kAll = "ALL", kMaterials = "MATERIALS", kTomes = "TOMES", kShards = "SHARDS",
                           kOrrery = "ORRERY", kChests = "CHESTS";
constexpr std::string_view kTabs[] = {kAll, kMaterials, kTomes, kShards, kOrrery, kChests};
constexpr std::string_view kNoChests = "No chests yet. Chests that you win or buy wait here until you open them.";
constexpr std::string_view kNothingHere = "Nothing here yet.";

struct Listing {
    ItemCategory category;
    std::string_view group;
    // Leaves the item out at a count of zero; otherwise it is listed and dimmed.
    bool onlyWhenOwned = false;
};
// The row order is the order in the grid; chests follow after these.
constexpr Listing kListings[] = {
    {ItemCategory::UpgradeIronOre, kMaterials},
    {ItemCategory::UpgradeSteelIngot, kMaterials},
    {ItemCategory::UpgradeMythrilShard, kMaterials},
    {ItemCategory::UpgradeStardust, kMaterials},
    {ItemCategory::SkillTomeUncommon, kTomes},
    {ItemCategory::SkillTomeRare, kTomes},
    {ItemCategory::SkillTomeEpic, kTomes},
    {ItemCategory::SkillTomeLegendary, kTomes},
    {ItemCategory::RelicShardUncommon, kShards},
    {ItemCategory::RelicShardRare, kShards},
    {ItemCategory::RelicShardEpic, kShards},
    {ItemCategory::RelicShardLegendary, kShards},
    {ItemCategory::OrrerySigil, kOrrery},
    {ItemCategory::OrreryEssence, kOrrery},
    {ItemCategory::UpgradeMaterial, kMaterials, true},
};

struct Entry {
    const ItemData* data;
    int count;
    std::string_view group;
};

// Chests share one category, so they are counted per item; everything else is counted under its
// category name. Without a profile the count is 0.
int CountOf(const ItemData& item) {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return 0;
    return item.type == ItemCategory::Chest ? CountOwnedChests(*profile, item)
                                            : profile->GetItemCount(ToString(item.type));
}

std::vector<Entry> BuildEntries() {
    std::vector<Entry> entries;
    const auto list = [&](const ItemData& item, std::string_view group, bool onlyWhenOwned) {
        const int count = CountOf(item);
        if (count >= 1 || !onlyWhenOwned) entries.push_back({&item, count, group});
    };
    for (const Listing& row : kListings) {
        if (const ItemData* item = ItemDatabase::GetItem(row.category)) list(*item, row.group, row.onlyWhenOwned);
    }
    // Chests come from the assets because one category covers several items, which a lookup by
    // category could not tell apart.
    for (const ItemData* item : DataAssets::LoadAll<ItemData>("Items")) {
        if (item->type == ItemCategory::Chest) list(*item, kChests, true);
    }
    return entries;
}

}  // namespace

void InventoryScreen::Open() {
    if (IsOpen()) {
        Widget(Instance()).ToFront();
        return;
    }
    // Tested before the overlay is created, so a missing template leaves no empty screen behind.
    if (!Templates::Exists(PanelResourcePath)) {
        Log::Error("[Inventory] Panel prefab missing: Resources/UI/InventoryPanel");
        return;
    }
    Widget::Overlay("InventoryScreen", kSortingOrder).With<InventoryScreen>().BuildFromPanel();
    AnalyticsTracker::Track("inventory_opened");
}

void InventoryScreen::Close() { Widget(Instance()).Destroy(); }

void InventoryScreen::BuildFromPanel() {
    _panel = Widget(this).AddTemplate(PanelResourcePath);
    _gridContent = _panel["Right_Panel/ScrollRect/Viewport/Content"];
    _tabRow = _panel["Right_Panel/TapMenu"];
    _countText = _panel["Right_Bottom/Count"];
    // What an empty tab says, over the grid's viewport, instead of a blank.
    _emptyNote = _panel["Right_Panel/ScrollRect"]
                     .Add("EmptyNote")
                     .Centered({720, 160})
                     .Text("", {.size = 30, .color = Color::Hex(0xB8B2D1), .minSize = 20});
    TopBar::Add(_panel, "Inventory", this, Close, Close);
    BackKey::Join(this, Close);
    OverlayRegistry::Join(this, OverlayKind::InventoryScreen);
    // The tabs must exist before SelectTab, which finds them by name, and the widgets above must
    // be set before it calls Populate.
    BuildTabs();
    SelectTab(kAll);
}

void InventoryScreen::BuildTabs() {
    for (const std::string_view label : kTabs) {
        _tabRow.AddTemplate("InventoryTab")
            .Named(fmt::format("Tab_{}", label))
            .SetText(label)
            .Button(this, [this, label] { SelectTab(label); });
    }
}

void InventoryScreen::SelectTab(std::string_view selected) {
    _filter = selected;
    for (const std::string_view label : kTabs) {
        const Widget tab = _tabRow[fmt::format("Tab_{}", label)];
        tab["TabFocus"].Active(label == selected);
        tab["Label"].Tint(label == selected ? kWhite : Color::Hex(0xB8B2D1));
    }
    _gridContent.Position({});
    Populate();
}

void InventoryScreen::Populate() {
    _gridContent->DestroyChildren();
    // Wider than the int counts, so that adding them up does not overflow.
    int64_t total = 0;
    int shown = 0;
    for (const Entry& entry : BuildEntries()) {
        // Added before the filter, so the total is the same on each tab: with 30 ore and 2 chests,
        // the CHESTS tab still says 32 items.
        total += entry.count;
        if (_filter != kAll && _filter != entry.group) continue;
        BuildSlot(*entry.data, entry.count);
        ++shown;
    }
    _countText.SetText(Grouped(total) + " items");
    // Depends on the slots shown, not on the total: materials listed at zero count as shown and
    // keep the note hidden.
    _emptyNote.Active(shown == 0).SetText(_filter == kChests ? kNoChests : kNothingHere);
}

void InventoryScreen::BuildSlot(const ItemData& item, int count) {
    // The type alone is enough, because BuildEntries lists a chest only when at least one is
    // owned.
    const bool ownedChest = item.type == ItemCategory::Chest;
    const Widget slot = _gridContent.AddTemplate("InventorySlot").Named(fmt::format("Slot_{}", item.type));
    slot["GradeFrame"].Sliced(GearDisplay::SlotSpriteFor(item.rarity));
    slot["ItemIcon"].Icon(item.icon);
    slot["Count"].SetText(Grouped(count));
    slot["Alert_Dot_Red"].Active(ownedChest);
    // The handler refers to the item itself, not a copy, so the item data must outlive the slot.
    slot.Group(count < 1 ? 0.42f : 1).TapArea(this, [this, &item, ownedChest] {
        if (ownedChest) return OpenChest(item);
        Toast::Show(item.itemName + " - " + item.description, 2.6f);
    });
}

void InventoryScreen::OpenChest(const ItemData& chest) {
    if (ChestOpenCinematic::IsOpen()) return;
    // Counted again at the tap, because the slot may have been drawn before the last chest was
    // used.
    if (CountOf(chest) < 1) return Toast::Show("You do not own that chest.", 2.2f);
    // The cinematic receives the opening as a function to call, and Populate to redraw the grid
    // afterwards.
    ChestOpenCinematic::PlayOwnedChest(
        this, &chest, 0, "inventory", [&chest] { return TrustedChestOpener::Open(&chest, "inventory"); },
        [this] { Populate(); });
}

}  // namespace qv
