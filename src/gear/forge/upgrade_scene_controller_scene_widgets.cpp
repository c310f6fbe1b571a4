// The scene's own plain widgets: hidden behind the built layout, and filled in where that lacks its top bar.
#include "base/math.h"
#include "core/definitions/item_database.h"
#include "core/profile/player_profile.h"
#include "engine/ui/ui.h"
#include "gear/forge/forge_texts.h"
#include "gear/forge/upgrade_scene_controller.h"

namespace qv {
namespace {

constexpr float kButtonGap = 16;
// Balances up to 99,999 are written in full; from 100,000 on they take the short form.
constexpr int64_t kLargestFullAmount = 99'999;

void ConfigureUpgradeButtonLabel(const Ref<Text>& label) {
    if (!label) return;
    label->Edit().wrap = false;
    label->SetAutoSize(28, 50);
    const Widget node = label;
    const bool stretches = node->AnchorMin().x == 0 && node->AnchorMax().x == 1;
    // On a label stretched across its parent, the size delta is the difference from the parent's
    // width. Raising it to at least -40 limits the space lost at the sides: -100 becomes -40,
    // while -20 stays.
    if (stretches) node.Size({std::max(node->SizeDelta().x, -40.0f), node->SizeDelta().y});
}

// A counter's label sits inside its chip, so the parent is switched to take icon and background
// along. A label without a parent is switched by itself, and an absent one is skipped.
void SetChipVisible(const Widget& label, bool visible) {
    if (label) (label.Parent() ? label.Parent() : label).Active(visible);
}

void ShowShardChip(const Widget& label, ItemCategory category, const PlayerProfile& profile) {
    if (!label) return;
    SetChipVisible(label, true);
    label.SetText(std::to_string(profile.GetItemCount(ToString(category))));
    const ItemData* item = ItemDatabase::GetItem(category);
    const Widget icon = label.Parent().Find("Icon");
    // The icon set in the scene stays if the item is unknown or has none of its own.
    if (icon && item && !item->icon.empty()) icon.Icon(item->icon);
}

void ShowBalance(const Widget& label, int64_t amount) {
    label.SetText(Forge::FormatReferenceAmount(amount, amount > kLargestFullAmount));
}

}  // namespace

// Makes the MAX button as a copy of the scene's upgrade button and sets the two side by side
// around the old position. It works once: a second pass would shrink and shift the upgrade button
// again.
void UpgradeSceneController::EnsureMaxUpgradeButton() {
    if (!upgradeButton || !upgradeButton.Parent() || _maxUpgradeButton) return;
    const Widget parent = upgradeButton.Parent();
    _maxUpgradeButton = parent.AddCopyOf(upgradeButton)
                            .Named("UpgradeMaxButton")
                            .Button(this, &UpgradeSceneController::OnMaxUpgradeClicked);
    _maxUpgradeButton->SetSiblingIndex(upgradeButton->SiblingIndex() + 1);

    const float room = parent->Size().x;
    // In a parent 700 wide the pair gets 620, so each button is (620 - 16) / 2 = 302 wide. Their
    // centres move 159 to either side, which leaves the gap of 16. A parent without a width yet
    // counts as the widest case, 760.
    const float width = ((room > 0 ? Clamp(room - 80, 460.0f, 760.0f) : 760) - kButtonGap) / 2;
    const Vec2 size{width, upgradeButton->SizeDelta().y};
    const Vec2 middle = upgradeButton->Position();
    const Vec2 shift{(width + kButtonGap) / 2, 0};
    upgradeButton.Size(size).Position(middle - shift);
    _maxUpgradeButton.Size(size).Position(middle + shift);
    ConfigureUpgradeButtonLabel(upgradeButtonText);
    ConfigureUpgradeButtonLabel(_maxUpgradeButton->GetComponentInChildren<Text>(Inactive::Include));
}

// Called at each refresh of the panel that has a relic, after the caller has checked
// selectedPanelRoot. An open drop tooltip is closed along with the old widgets.
void UpgradeSceneController::HideLegacyPanelWidgets() const {
    for (const Widget& widget : {selectedIcon, selectedRarityFrame, selectedNameText, selectedLevelText,
                                 selectedPrimaryStatText, selectedSecondaryStatText, selectedNextPrimaryText,
                                 selectedNextSecondaryText, upgradeButton, _maxUpgradeButton, _dropTooltipBg}) {
        widget.Hidden();
    }
    SetChipVisible(materialIcon, false);
    SetChipVisible(goldIcon, false);
    for (const char* name : {"BigGearCard", "StatRow_ATK", "StatRow_HP", "StatRow_DEF", "DecoLine"}) {
        selectedPanelRoot.Find(name).Hidden();
    }
}

void UpgradeSceneController::RefreshTopBar(const PlayerProfile& profile) {
    // Comes first because the frame may bring the shared top bar, in which case the scene's own
    // counters are left alone. RefreshGearList calls it again in the same refresh, so ensureFrame
    // has to bear repeated calls.
    _layout->ensureFrame(_view);
    if (_view.sharedTopBar) return;
    ShowBalance(goldText, profile.gold);
    ShowBalance(gemsText, profile.gems);
    // These four material counters are hidden, and the shard counters below are the ones filled
    // in.
    for (const Widget& label : {ironOreCountText, steelIngotCountText, mythrilCountText, stardustCountText}) {
        SetChipVisible(label, false);
    }
    // There are no common shards: that counter shows the uncommon ones.
    ShowShardChip(relicCommonCountText, ItemCategory::RelicShardUncommon, profile);
    ShowShardChip(relicRareCountText, ItemCategory::RelicShardRare, profile);
    ShowShardChip(relicEpicCountText, ItemCategory::RelicShardEpic, profile);
    ShowShardChip(relicLegendaryCountText, ItemCategory::RelicShardLegendary, profile);
}

}  // namespace qv
