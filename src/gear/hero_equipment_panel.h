// One hero's six gear slots, with the pieces that fit the chosen slot (assets/templates/gear/HeroEquipmentPanel.json).
// It is inactive until shown.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/definitions/owned_hero.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget.h"
#include "gear/equipment_slot_ui.h"
#include "gear/gear_comparison_tooltip.h"
#include "gear/gear_upgrade_popup.h"

namespace qv {

class InventoryItemUI;
struct TrustedUpgradeResult;

class HeroEquipmentPanel : public Component {
public:
    Widget panelRoot;
    Ref<Text> heroNameText;
    Ref<Image> heroPortrait;
    Ref<Image> classIcon;
    Ref<Button> closeButton;
    Ref<Text> levelText;
    Ref<Slider> levelSlider;
    Ref<Text> levelSliderText;
    Ref<Text> powerText;
    Ref<Text> hpStatText;
    Ref<Text> atkStatText;
    Ref<Text> defStatText;
    Ref<Text> spdStatText;
    Ref<EquipmentSlotUI> weaponSlot;
    Ref<EquipmentSlotUI> helmetSlot;
    Ref<EquipmentSlotUI> chestSlot;
    Ref<EquipmentSlotUI> glovesSlot;
    Ref<EquipmentSlotUI> bootsSlot;
    Ref<EquipmentSlotUI> accessorySlot;
    Widget inventoryContent;
    std::string inventoryItemPrefab;
    Ref<Text> inventoryHeaderText;
    Ref<Button> autoSelectButton;
    Ref<Button> trashButton;
    // The scene's own when not set.
    Ref<GearComparisonTooltip> gearComparisonTooltip;
    // When set, a filled slot opens it instead of listing the slot's pieces, so nothing worn can be swapped.
    Ref<GearUpgradePopup> gearUpgradePopup;
    QV_RECORD(panelRoot, heroNameText, heroPortrait, classIcon, closeButton, levelText, levelSlider, levelSliderText,
              powerText, hpStatText, atkStatText, defStatText, spdStatText, weaponSlot, helmetSlot, chestSlot,
              glovesSlot, bootsSlot, accessorySlot, inventoryContent, inventoryItemPrefab, inventoryHeaderText,
              autoSelectButton, trashButton, gearComparisonTooltip, gearUpgradePopup)

    // The scene's panel, shown or not; null when it has none.
    static HeroEquipmentPanel* Instance();

    void Show(const OwnedHero& hero);
    void Hide();
    bool IsShown() const;
    void Refresh();
    const OwnedHero& GetCurrentHero() const { return _currentHero; }
    const OwnedGearData* GetCurrentlyEquippedGear(GearSlot slot) const;
    // False for the artifact, which has no widget here.
    Ref<EquipmentSlotUI> SlotWidget(GearSlot slot) const;

    void OnSlotClicked(GearSlot slot);
    void OnInventoryItemTapped(InventoryItemUI& tile);
    void OnInventoryItemSelected(InventoryItemUI& tile);
    void OnEquipClicked(const std::string& heroId, const std::string& instanceId);
    void OnUnequipClicked(const std::string& heroId, GearSlot slot);
    void OnAutoSelectClicked();
    void OnTrashClicked();

private:
    struct GearChange;

    void OnCreate() override;
    void OnCloseClicked();
    void UpdateHeader();
    void UpdateStats(const PlayerProfile& profile);
    void UpdateInventoryList(const PlayerProfile& profile);
    void OpenUpgradePopup(const OwnedGearData& gear);
    bool RefuseWhileInFlight() const;
    void SetActionInFlight(bool inFlight);
    Task<> RunChange(GearChange change);

    OwnedHero _currentHero;
    std::optional<GearSlot> _selectedSlot;
    Ref<InventoryItemUI> _selectedInventoryItem;
    bool _equipmentActionInFlight = false;
};

}  // namespace qv
