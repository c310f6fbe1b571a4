/*
 * Fills the equipment scene with a tile for each owned piece that passes the active tab's filter.
 * A tab press goes through SetActiveTab, which stores the index that MatchesActiveFilter reads
 * while SpawnInventory rebuilds the grid. A tap on a tile opens the popup, and the callback given
 * to it leads back to OnAfterUpgrade, which redraws the grid and the top bar.
 */
#include "gear/legacy/equipment_scene_controller.h"

#include "app/game_services.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "base/format.h"
#include "base/log.h"
#include "core/profile/player_profile.h"
#include "engine/scene_file/component_type.h"
#include "gear/gear_display.h"
#include "ui/common/resource_bar.h"

namespace qv::legacy {

QV_COMPONENT(EquipmentInventoryItemUI);
QV_COMPONENT(EquipmentSceneController);

namespace {

// The values are positions in tabButtons and tabFocusIndicators, so both lists must follow this
// order.
enum Tab { kAllTab, kRelicsTab, kArmourTab, kHandsAndFeetTab, kAccessoriesTab };
constexpr const char* kGemstone = "UpgradeMaterial";

}  // namespace

void EquipmentInventoryItemUI::Setup(const OwnedGearData& gear, std::function<void(const OwnedGearData&)> onClick) {
    iconImage->SetSprite(GearDisplay::IconOf(gear));
    rarityFrame->SetColor(GearDisplay::ColorForRarity(gear.rarity));
    Widget(levelText).Active(gear.level > 0).SetText(fmt::format("LV.{}", gear.level));
    // The handler holds its own copy of the piece, so it doesn't depend on the profile's list
    // staying as it was.
    button->SetHandler(this, [gear, onClick] {
        Log::Info("[EquipmentInventoryItemUI] Click on: {} | callback set: {}", gear.instanceId,
                  BoolText(onClick != nullptr));
        if (onClick) onClick(gear);
    });
}

void EquipmentSceneController::OnFirstFrame() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    // Only the present count matters: with 0 held and a grant of 20 the player receives 20, with 1
    // held nothing. It runs before RefreshTopBar, so the count shown includes it.
    if (profile && firstVisitGemstoneGrant > 0 && profile->GetItemCount(kGemstone) == 0) {
        profile->AddItem(kGemstone, firstVisitGemstoneGrant);
        GameServices::SavePlayer();
    }
    backButton->SetHandler(this, SceneLoader::GoToMainMenu);
    homeButton->SetHandler(this, SceneLoader::GoToMainMenu);
    ResourceBar::BindCurrencyShopShortcuts(this, goldText, {});
    for (int tab = 0; tab < Count(tabButtons); ++tab)
        tabButtons[tab]->SetHandler(this, [this, tab] { SetActiveTab(tab); });
    if (upgradePopup) upgradePopup->Hide();
    SetActiveTab(kAllTab);
    RefreshTopBar();
}

void EquipmentSceneController::SetActiveTab(int index) {
    // Relics have their own scene. Returning before the index is stored leaves the highlight and
    // the grid as they were.
    if (index == kRelicsTab) return SceneLoader::GoToUpgrade();
    _activeTabIndex = index;
    for (int tab = 0; tab < Count(tabFocusIndicators); ++tab) tabFocusIndicators[tab].Active(tab == index);
    SpawnInventory();
}

void EquipmentSceneController::RefreshTopBar() {
    const std::shared_ptr<PlayerProfile> profile = GameServices::Player();
    if (!profile) return;
    goldText->SetText(Grouped(profile->gold));
    gemstoneText->SetText(std::to_string(profile->GetItemCount(kGemstone)));
}

void EquipmentSceneController::SpawnInventory() {
    inventoryContainer->DestroyChildren();
    if (const std::shared_ptr<PlayerProfile> profile = GameServices::Player()) {
        for (const OwnedGearData& gear : profile->ownedGear) {
            if (!MatchesActiveFilter(gear)) continue;
            inventoryContainer.AddTemplate(inventoryItemPrefab)
                .Named("Tile_" + gear.instanceId)
                .With<EquipmentInventoryItemUI>()
                .Setup(gear, [this](const OwnedGearData& piece) { OnItemClicked(piece); });
        }
    }
    // Tested after the loop, so a missing profile and a filter that matches nothing both show the
    // label.
    emptyStateLabel.Active(inventoryContainer->ChildCount() == 0);
}

bool EquipmentSceneController::MatchesActiveFilter(const OwnedGearData& gear) const {
    switch (_activeTabIndex) {
        case kArmourTab: return gear.slot == GearSlot::Helmet || gear.slot == GearSlot::Chest;
        case kHandsAndFeetTab: return gear.slot == GearSlot::Gloves || gear.slot == GearSlot::Boots;
        case kAccessoriesTab: return gear.slot == GearSlot::Accessory;
        // The first tab lands here and takes every slot but the weapon's, so weapons appear under
        // no tab.
        default: return gear.slot != GearSlot::Weapon;
    }
}

void EquipmentSceneController::OnItemClicked(const OwnedGearData& gear) {
    Log::Info("[EquipmentSceneController] OnItemClicked: gear={} | upgradePopup={}", gear.instanceId,
              BoolText(static_cast<bool>(upgradePopup)));
    if (!upgradePopup) return Log::Error("[EquipmentSceneController] upgradePopup is NULL — cannot show");
    upgradePopup->Show(gear, [this] { OnAfterUpgrade(); });
}

void EquipmentSceneController::OnAfterUpgrade() {
    // The tiles hold copies made at Setup, so they must be built anew to show a changed level.
    SpawnInventory();
    RefreshTopBar();
}

}  // namespace qv::legacy
