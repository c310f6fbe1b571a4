/*
 * Builds the popup as one column: picture, header, loot boxes, an odds line if there is one, and
 * the buttons. Show makes the popup, stores the buy callback and lets Build fill it, and Build
 * measures the finished column to size the panel. The backdrop, the X, CANCEL, the back key and
 * BUY all go through Close, which also tells the tutorial how the visit ended. BUY marks itself
 * first and runs the callback last.
 */
#include "shop/chest_preview_popup.h"

#include "app/game_services.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "base/strings.h"
#include "core/loot/chest_loot_roller.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "offers/shop_item_data.h"
#include "shop/shop_overlay.h"
#include "tutorial/shop_onboarding.h"
#include "tutorial/tutorial_popup.h"
#include "ui/common/back_key.h"
#include "ui/common/locked_button.h"
#include "ui/common/overlay_registry.h"
#include "ui/common/popup_frame.h"
#include "ui/common/reward_box_ui.h"

namespace qv {
namespace {

constexpr float kPanelWidth = 760;
constexpr float kContentWidth = 660;
constexpr float kTallestPanel = 980;
constexpr Color kLineColor{0.55f, 0.5f, 0.72f, 0.5f};
constexpr const char* kBuyFace = "ui/button_ornate_yellow";
constexpr Color kOnGray{0.86f, 0.86f, 0.9f, 1};

using LootTable = std::vector<ChestLootRoller::LootEntry>;

void BuildChestPicture(const Widget& content, const std::string& icon) {
    // Added even when there is no icon, so the column keeps the same 196 units at its top.
    const Widget holder = content.Add("ChestIconHolder").Size({kContentWidth, 196});
    if (icon.empty()) return;
    holder.Add("Glow").Centered({460, 260}).Image(ShopOverlay::kGlowOvalSprite, {1, 0.85f, 0.55f, 0.55f});
    holder.Add("Chest").Centered({196, 196}).Icon(icon);
}

void BuildRewardsHeader(const Widget& content) {
    const Widget header = content.Add("RewardsHeader").Size({kContentWidth, 36});
    header.Add("LineLeft").Left({160, 2}).Image(kLineColor);
    header.Add("Subtitle")
        .Stretch()
        .Text("GUARANTEED REWARDS", {.size = 24, .bold = true, .color = {0.84f, 0.8f, 0.96f, 1}});
    header.Add("LineRight").Right({160, 2}).Image(kLineColor);
}

// The grid starts at height 0 and grows to fit its boxes. An entry with equal bounds shows one
// number, and one from 5 to 10 shows 5-10.
void BuildRewards(const Widget& content, const LootTable& table) {
    const Widget grid = RewardBoxUI::BuildGrid(content, Count(table)).Size({kContentWidth, 0}).FitHeight();
    std::string odds;
    for (const ChestLootRoller::LootEntry& entry : table) {
        const std::string amount =
            Grouped(entry.minAmount) + (entry.minAmount == entry.maxAmount ? "" : "-" + Grouped(entry.maxAmount));
        RewardBoxUI::BuildBox(grid, entry.key, amount, entry.chance).Named("RewardBox_" + entry.key);
        // The first entry that has a disclosure supplies the text, and later ones are not asked.
        // So there is at most one odds line, however many entries would have one.
        if (odds.empty()) odds = ChestLootRoller::HeroShardOddsDisclosure(entry.key);
    }
    if (odds.empty()) return;
    content.Add("HeroShardOdds")
        .Size({kContentWidth, 48})
        .Text(odds, {.size = 19, .bold = true, .color = {0.96f, 0.82f, 0.42f, 1}, .minSize = 12});
}

}  // namespace

void ChestPreviewPopup::Show(const Widget& parent, const ShopItemData& shopItem, Action onConfirmBuy, bool free) {
    // Without a parent nothing is shown, and onConfirmBuy is not called.
    if (!parent) return;
    // The new item and callback are dropped here: the open popup keeps those it was made with.
    if (IsOpen()) {
        Widget(Instance()).ToFront();
        return;
    }
    auto& popup = parent.Add("ChestPreviewPopup").Stretch().With<ChestPreviewPopup>();
    OverlayRegistry::Join(popup, OverlayKind::ChestPreview, IsOpen);
    BackKey::Join(popup, [&popup] { popup.Close(); });
    popup._onConfirmBuy = std::move(onConfirmBuy);
    popup.Build(shopItem, free);
}

Widget ChestPreviewPopup::LastBuyButton() { return IsOpen() ? Instance()->_buyButton : Widget(); }

void ChestPreviewPopup::Build(const ShopItemData& item, bool free) {
    const Widget root(this);
    root.Add("Backdrop").Stretch().Image(kBlack.WithAlpha(0.82f)).TapArea(this, &ChestPreviewPopup::Close);
    // CatchTaps keeps a tap on the panel from reaching the backdrop behind it, which would close
    // the popup.
    const Widget panel = ShopOverlay::AddPanel(root).CatchTaps();
    PopupFrame::TitleBand(panel, ToUpper(item.displayName), 620);
    PopupFrame::CloseButton(panel, [this] { Close(); });

    const Widget content = panel.Add("Content").Top({kContentWidth, 0}, {0, -70}).Column({.spacing = 14}).FitHeight();
    BuildChestPicture(content, item.icon);
    BuildRewardsHeader(content);
    BuildRewards(content, ChestLootRoller::GetLootTable(item.chestItemKey));
    content.Add("BtnDivider").Size({kContentWidth, 2}).Image(kLineColor);
    // Zero is how BuildButtons knows a free chest, so an item whose own price is 0 reads FREE as
    // well.
    BuildButtons(content, free ? 0 : item.priceGems);

    // A long loot table shrinks the panel rather than pushing the buttons off the screen.
    Layout::Rebuild(*content);
    // The height is right only after the rebuild above, because the column fits its children. The
    // 116 is the 70 above the content plus 46 below it.
    const float height = content->Size().y + 116;
    // Scales down only: a panel 1400 high gets 980 / 1400 = 0.7, and one of 980 or less stays at
    // 1.
    panel.Centered({kPanelWidth, height}, {0, -14}).Scale(std::min(1.0f, kTallestPanel / height));
}

void ChestPreviewPopup::BuildButtons(const Widget& content, int priceGems) {
    const Widget row = content.Add("Buttons").Size({kContentWidth, 96}).Row({.spacing = 18});
    row.Add("Btn_CANCEL")
        .Size({260, 88})
        .Button("ui/button_bluegray", this, &ChestPreviewPopup::Close)
        .Label("CANCEL", {.size = 30, .bold = true, .color = {0.92f, 0.92f, 0.95f, 1}});

    // The player's free chest says FREE where a price stands, as its card does, and BUY, as its lesson does.
    const std::string label = priceGems > 0 ? "BUY  " + Grouped(priceGems) : "BUY  FREE";
    // The label is part of the widget's name too, so the name changes with the price.
    _buyButton = row.Add("Btn_" + label).Size({340, 88}).Row({.spacing = 8});
    _buyButton.Button(kBuyFace, this, &ChestPreviewPopup::OnBuyClicked);
    _buyButton.Add("Label")
        .Size({0, 42})
        .Text(label, {.size = 30, .bold = true, .color = ShopOverlay::kOnYellow, .wrap = false})
        .FitWidth();
    if (priceGems > 0) _buyButton.Add("SuffixIcon").Size({40, 40}).Icon("icon/gem");
    // A price that the player cannot pay yet leaves BUY gray, and a tap says how many gems it lacks.
    const auto profile = GameServices::Player();
    // No profile counts as 0 gems. A price of 300 against 120 gems lacks 180 and locks the button.
    // Against 500 gems the result is -200, and a free chest never comes out above 0 unless the
    // balance is negative, so those stay unlocked.
    const int64_t lacking = priceGems - (profile ? profile->gems : 0);
    LockedButton::Set(_buyButton, lacking > 0, kBuyFace, LockedButton::NeedMoreGems(lacking));
    if (lacking > 0) _buyButton["Label"].Tint(kOnGray);
}

void ChestPreviewPopup::OnBuyClicked() {
    // Must be set before Close, which reads it to tell a purchase from a dismissal.
    _buyClicked = true;
    Close();
    if (_onConfirmBuy) _onConfirmBuy();
}

void ChestPreviewPopup::Close() {
    // Only leaving without BUY while the onboarding is pending counts as dismissed. Every other
    // close reports goal_met, a plain CANCEL after the onboarding too.
    const bool dismissed = ShopOnboarding::IsPending() && !_buyClicked;
    TutorialPopup::HideIfSequenceStartsWith("shop_chest_open_pointer", dismissed ? "dismissed" : "goal_met");
    Widget(this).Destroy();
}

}  // namespace qv
