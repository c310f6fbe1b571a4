// The stand-alone equipment screen (the scene "Equipment"): all owned gear in a grid, by kind of slot.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gear/gear_upgrade_popup.h"

namespace qv::legacy {

// One tile of the grid.
class EquipmentInventoryItemUI : public Component {
public:
    Ref<Image> iconImage;
    Ref<Image> rarityFrame;
    Ref<Text> levelText;
    Ref<Button> button;
    QV_RECORD(iconImage, rarityFrame, levelText, button)

    void Setup(const OwnedGearData& gear, std::function<void(const OwnedGearData&)> onClick);
};

class EquipmentSceneController : public Component {
public:
    Widget inventoryContainer;
    // The template that SpawnInventory adds once for each piece that passes the filter.
    std::string inventoryItemPrefab;
    // May be unset: the controller tests it before use. The other references are used without a
    // test and must be set.
    Ref<GearUpgradePopup> upgradePopup;
    Ref<Button> backButton;
    Ref<Button> homeButton;
    Ref<Text> goldText;
    Ref<Text> gemstoneText;
    // The position is the tab index: entry 2 shows helmets and chest pieces.
    std::vector<Ref<Button>> tabButtons;
    // Matched to tabButtons by position, though each list has its own loop and length.
    std::vector<Widget> tabFocusIndicators;
    Widget emptyStateLabel;
    // Zero or less turns the grant off.
    int firstVisitGemstoneGrant = 20;
    QV_RECORD(inventoryContainer, inventoryItemPrefab, upgradePopup, backButton, homeButton, goldText, gemstoneText,
              tabButtons, tabFocusIndicators, emptyStateLabel, firstVisitGemstoneGrant)

private:
    void OnFirstFrame() override;
    void SetActiveTab(int index);
    void RefreshTopBar();
    void SpawnInventory();
    bool MatchesActiveFilter(const OwnedGearData& gear) const;
    void OnItemClicked(const OwnedGearData& gear);
    void OnAfterUpgrade();

    // Never the relics index, since SetActiveTab leaves for another scene before storing it.
    int _activeTabIndex = 0;
};

}  // namespace qv::legacy
