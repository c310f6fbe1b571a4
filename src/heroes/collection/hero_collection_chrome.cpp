/*
 * Closes the collection scene's layers one at a time and picks the scene to leave for when none is
 * left. The back key and the back button share GoBack, while GoHome drops the rescue handoff first
 * and goes to the main menu. Separately, the auto-hide component compares the overlays with its
 * last state after each frame's updates and switches the bar.
 */
#include "heroes/collection/hero_collection_chrome.h"

#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "base/collections.h"
#include "engine/scene/scenes.h"
#include "gear/gear_comparison_tooltip.h"
#include "gear/gear_upgrade_popup.h"
#include "gear/hero_equipment_panel.h"
#include "gear/skill_upgrade_panel.h"
#include "heroes/collection/defeat_rescue_handoff.h"
#include "heroes/hero_detail_panel.h"
#include "ui/common/back_key.h"

namespace qv {
namespace {

template <class Layer>
bool HideIfShown() {
    Layer* layer = Scenes::FindComponent<Layer>();
    if (!layer || !layer->IsShown()) return false;
    layer->Hide();
    return true;
}

bool IsActive(const Widget& widget) { return widget && widget->IsActiveInHierarchy(); }

}  // namespace

QV_COMPONENT(HeroCollectionBackHelper);
QV_COMPONENT(HeroCollectionChromeAutoHide);

void HeroCollectionBackHelper::GoBack() {
    // The chain stops at the first layer that was shown, so one press closes one layer.
    if (HideIfShown<GearUpgradePopup>() || HideIfShown<GearComparisonTooltip>() || HideIfShown<SkillUpgradePanel>())
        return;
    HeroDetailPanel* detail = HeroDetailPanel::Instance();
    if (HideIfShown<HeroEquipmentPanel>()) {
        // The equipment panel lies over the hero's page, which is brought up again with the
        // current gear.
        if (detail) detail->ShowOrRefresh();
    } else if ((detail && detail->IsShown()) || !ForceCloseAnyOpenPanel()) {
        Scenes::Load(DefeatRescueHandoff::ConsumeExitScene());
    }
}

void HeroCollectionBackHelper::Update() {
    if (!BackKey::ForScreen()) return;
    AudioManager::PlayButtonClick();
    GoBack();
}

void HeroCollectionBackHelper::GoHome() {
    DefeatRescueHandoff::Clear();
    Scenes::Load(SceneLoader::SCENE_MAINMENU);
}

// Not the comparison tooltip: that stays active while it is faded out.
bool HeroCollectionBackHelper::ForceCloseAnyOpenPanel() {
    // Finds panels by name that are still active although their own IsShown did not claim them;
    // the equipment comes first.
    for (const char* name : {"HeroEquipmentPanel", "HeroDetailPanel"}) {
        const Widget panel = Widget(this).Find(name);
        if (!IsActive(panel)) continue;
        panel.Hidden();
        return true;
    }
    return false;
}

void HeroCollectionChromeAutoHide::LateUpdate() {
    const Widget canvas(this);
    const bool hidden = AnyOf(overlayNames, [&](const std::string& name) { return IsActive(canvas.Find(name)); });
    // Widgets are touched just when the state flips, not on every frame.
    if (hidden == _chromeHidden) return;
    _chromeHidden = hidden;
    for (const std::string& name : chromeNames) canvas.Find(name).Active(!hidden);
}

}  // namespace qv
