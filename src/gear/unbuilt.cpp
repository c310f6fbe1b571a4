/*
 * Gives the gear screens' entry points empty bodies, so callers link without the real screens:
 * opening and hiding do nothing, and each IsShown answers false. The SkillUpgradePanel methods are
 * also defined in skill_upgrade_panel.cpp, so one program can link only one of the two.
 */
#include "gear/gear_comparison_tooltip.h"
#include "gear/gear_upgrade_popup.h"
#include "gear/hero_equipment_panel.h"
#include "gear/inventory_screen.h"
#include "gear/skill_info_popup.h"
#include "gear/skill_upgrade_panel.h"

namespace qv {

void HeroEquipmentPanel::Show(const OwnedHero&) {}
void HeroEquipmentPanel::Hide() {}
bool HeroEquipmentPanel::IsShown() const { return false; }

void SkillUpgradePanel::Show(const OwnedHero&) {}
void SkillUpgradePanel::Hide() {}
bool SkillUpgradePanel::IsShown() const { return false; }

// The Action is dropped without being called.
void GearUpgradePopup::Show(const OwnedGearData&, Action) {}
void GearUpgradePopup::Hide() {}
bool GearUpgradePopup::IsShown() const { return false; }

void GearComparisonTooltip::Hide() {}
bool GearComparisonTooltip::IsShown() const { return false; }

void SkillInfoPopup::Open(const Widget&, const OwnedHero&, int, Action) {}
Widget SkillInfoPopup::LastActionButton() { return {}; }

void InventoryScreen::Open() {}
void InventoryScreen::Close() {}

}  // namespace qv
