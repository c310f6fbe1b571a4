#include "shop/store_pack_details_popup.h"

#include "analytics/analytics_tracker.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/definitions/hero_data.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "shop/shop_overlay.h"
#include "ui/common/back_key.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

constexpr float kPanelWidth = 820;
constexpr float kContentWidth = 720;

struct RewardEntry {
    std::string key;
    std::string amount;
};

std::vector<RewardEntry> BuildRewardEntries(const ShopItemData& item) {
    std::vector<RewardEntry> entries;
    const auto add = [&](std::string key, int amount) {
        if (amount > 0 && !key.empty()) entries.push_back({std::move(key), Grouped(amount)});
    };
    add("Gems", item.rewardGems + item.progressionBonusGems);
    add("Gold", item.rewardGold + item.progressionBonusGold);
    add("Energy", item.rewardEnergy);
    add(item.rewardItemKey, item.rewardItemAmount);
    if (!item.rewardHeroShardName.empty()) add("HeroShard:" + item.rewardHeroShardName, item.rewardHeroShardAmount);
    for (const ShopItemRewardEntry& extra : item.additionalItemRewards) add(extra.itemKey, extra.amount);
    if (!item.chestItemKey.empty()) add(item.chestItemKey, 1);
    return entries;
}

void Track(const char* eventName, const std::string& itemId, const std::string& productId, const std::string& source) {
    AnalyticsTracker::Track(eventName, {{"item_id", itemId}, {"product_id", productId}, {"source", source}});
}

}  // namespace

void StorePackDetailsPopup::Show(const Widget& parent, const ShopItemData* item, Action onConfirm, std::string source) {
    if (!parent || !item) return;
    if (item->category != ShopCategory::Packs) {
        Log::Warning("[StorePackDetails] Refused non-pack item: {}", item->itemId);
        return;
    }
    if (IsOpen()) {
        Widget(Instance()).ToFront();
        return;
    }
    auto& popup = parent.Add("StorePackDetailsPopup").Stretch().With<StorePackDetailsPopup>();
    BackKey::Join(popup, [&popup] { popup.Close(); });
    popup._onConfirm = std::move(onConfirm);
    popup._source = OrElse(source, "unknown");
    popup._itemId = item->itemId;
    popup._productId = item->iapProductId;
    popup.Build(*item);
    Track("store_pack_details_opened", item->itemId, item->iapProductId, popup._source);
}

void StorePackDetailsPopup::Build(const ShopItemData& item) {
    const Widget root(this);
    root.Add("Backdrop").Stretch().Image(kBlack.WithAlpha(0.82f)).TapArea(this, &StorePackDetailsPopup::Close);
    const Widget panel = ShopOverlay::AddPanel(root).CatchTaps();
    panel.Add("TitleBanner")
        .Top({600, 92}, {0, 34})
        .Sliced("ui/banner_purple")
        .Label(ToUpper(item.displayName),
               {.size = 40,
                .bold = true,
                .color = {1, 0.95f, 0.75f, 1},
                .font = "font/display",
                .minSize = 22,
                .wrap = false},
               {56, 8});
    const Widget content = panel.Add("Content").Top({kContentWidth, 0}, {0, -70}).Column({.spacing = 16}).FitHeight();
    if (!item.icon.empty())
        content.Add("PackArtwork").Size({kContentWidth, 170}).Add("Icon").Centered({170, 170}).Icon(item.icon);
    content.Add("GuaranteedHeader")
        .Size({kContentWidth, 36})
        .Text("GUARANTEED PACK CONTENTS", {.size = 24, .bold = true, .color = {0.84f, 0.8f, 0.96f, 1}});
    const std::vector<RewardEntry> entries = BuildRewardEntries(item);
    const Widget grid = RewardBoxUI::BuildGrid(content, Count(entries)).Size({kContentWidth, 0}).FitHeight();
    for (const RewardEntry& entry : entries) RewardBoxUI::BuildBox(grid, entry.key, entry.amount);
    BuildHeroFloors(content, item);
    BuildAccountFloors(content, item);
    const Widget row = content.Add("Buttons").Size({kContentWidth, 96}).Row({.spacing = 18});
    row.Add("Btn_CANCEL")
        .Size({260, 88})
        .Button("ui/button_bluegray", this, &StorePackDetailsPopup::Close)
        .Label("CANCEL", {.size = 30, .bold = true, .color = {0.92f, 0.92f, 0.95f, 1}});
    const std::string price = item.priceType == ShopPriceType::Gems && item.priceGems > 0
                                  ? fmt::format("BUY  •  {} GEMS", item.priceGems)
                                  : "BUY  •  " + item.priceUsdDisplay;
    row.Add("Btn_BUY")
        .Size({380, 88})
        .Button("ui/button_ornate_yellow", this, &StorePackDetailsPopup::ConfirmPurchase)
        .Label(price, {.size = 28, .bold = true, .color = ShopOverlay::kOnYellow, .minSize = 18, .wrap = false});
    Layout::Rebuild(*content);
    const float height = content->Size().y + 116;
    panel.Centered({kPanelWidth, height}, {0, -14}).Scale(std::min(1.0f, 980 / height));
}

void StorePackDetailsPopup::BuildHeroFloors(const Widget& content, const ShopItemData& item) {
    const PlayerProfile* profile = CurrentProfile();
    const bool known = profile != nullptr;
    bool header = false;
    for (const ShopHeroProgressionFloor& floor : item.progressionHeroFloors) {
        if (IsBlank(floor.heroId)) continue;
        if (!std::exchange(header, true)) {
            content.Add("GuaranteedHeader")
                .Size({kContentWidth, 34})
                .Text("GUARANTEED SQUAD", {.size = 24, .bold = true, .color = {0.96f, 0.84f, 0.48f, 1}});
        }
        const HeroData* hero = FindHeroById(floor.heroId);
        const OwnedHeroData* owned = FindOwnedHeroForDisclosure(profile, floor.heroId, hero);
        const int level = owned ? std::max(0, owned->level) : 0, stars = owned ? std::max(0, owned->stars) : 0;
        std::vector<std::string> top = {hero ? ToUpper(hero->heroName) : floor.heroId};
        if (floor.levelFloor > 0) top.push_back("LV " + FormatFloorTransition(level, floor.levelFloor, known));
        if (floor.starFloor > 0)
            top.push_back("STARS " +
                          FormatFloorTransition(std::min(stars, 6), std::clamp(floor.starFloor, 1, 6), known));
        std::vector<std::string> bottom;
        if (floor.skillFloor > 0)
            bottom.push_back("SKILLS " +
                             FormatCompactFloorTransition(CurrentSkillMinimum(profile, owned, floor.heroId, hero),
                                                          floor.skillFloor, known));
        if (floor.gearFloor > 0)
            bottom.push_back("GEAR " +
                             FormatCompactFloorTransition(CurrentGearMinimum(profile, owned, floor.heroId, hero),
                                                          floor.gearFloor, known));
        if (floor.leaderFloor > 0)
            bottom.push_back("LEADER " + FormatCompactFloorTransition(CurrentLeaderLevel(profile, owned, floor.heroId),
                                                                      floor.leaderFloor, known));
        const Widget row = content.Add("SquadPortrait_" + floor.heroId).Size({kContentWidth, 86}).Sliced("ui/row");
        if (hero && !hero->portrait.empty()) row.Add("Portrait").Left({78, 78}, {8, 0}).Icon(hero->portrait);
        row.Add("Floors")
            .Stretch({100, 6, 16, 6})
            .Text(Join(top, "  •  ") + "\n<size=80%><color=#D8CEE8>" + Join(bottom, "   ") + "</color></size>",
                  {.size = 24, .bold = true, .align = Align::Left, .minSize = 14});
    }
}

void StorePackDetailsPopup::BuildAccountFloors(const Widget& content, const ShopItemData& item) {
    const PlayerProfile* profile = CurrentProfile();
    const auto add = [&](const char* name, const char* label, const std::string& value) {
        const Widget row = content.Add(name).Size({kContentWidth, 64}).Sliced("ui/row");
        row.Add("Label")
            .Stretch({20, 4, 300, 4})
            .Text(label, {.size = 22, .bold = true, .align = Align::Left, .minSize = 14});
        row.Add("Value")
            .Stretch({400, 4, 20, 4})
            .Text(value, {.size = 26, .bold = true, .color = {1, 0.88f, 0.5f, 1}, .align = Align::Right});
    };
    if (item.progressionPlayerLevelFloor > 0) {
        add("PlayerLevelFloor", "PLAYER LEVEL\n<size=76%><color=#D8CEE8>CURRENT > GUARANTEED</color></size>",
            "LV " + FormatFloorTransition(profile ? std::max(1, profile->playerLevel) : 0,
                                          item.progressionPlayerLevelFloor, profile != nullptr));
    }
    if (item.progressionMaxEnergyFloor > 0) {
        add("MaxEnergyFloor", "MAX ENERGY\n<size=76%><color=#D8CEE8>CURRENT > GUARANTEED</color></size>",
            FormatFloorTransition(profile ? std::max(0, profile->maxEnergy) : 0, item.progressionMaxEnergyFloor,
                                  profile != nullptr));
    }
}

void StorePackDetailsPopup::ConfirmPurchase() {
    _confirmed = true;
    Track("store_pack_buy_cta_clicked", _itemId, _productId, _source);
    const Action confirm = _onConfirm;
    Close();
    if (confirm) confirm();
}

void StorePackDetailsPopup::Close() {
    if (!_confirmed) Track("store_pack_details_dismissed", _itemId, _productId, _source);
    Widget(this).Destroy();
}

}  // namespace qv
