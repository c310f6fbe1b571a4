#include "app/scene_loader.h"
#include "engine/scene_file/component_type.h"
#include "menu/energy_notification_manager.h"
#include "menu/main_menu_warmup_service.h"

namespace qv {

void EnergyNotificationManager::EnsureExists() {}
void EnergyNotificationManager::OnProfileLoaded(const PlayerProfile& profile) {}
void EnergyNotificationManager::RequestPermissionAfterMilestone() {}
void EnergyNotificationManager::ResetForAccountChange() {}
bool EnergyNotificationManager::IsSchedulingEnabled() { return false; }
void EnergyNotificationManager::SetEnabled(bool, bool) {}

void MainMenuWarmupService::EnsureRunning() {}
void MainMenuWarmupService::PauseForSceneTransition() {}

// Stands on a main menu button whose feature will bind it by itself; that feature takes it off in MainMenu.json.
class UnavailableShortcut : public Component {
    void OnCreate() override {
        Widget(this).Button(this, [] { SceneLoader::ShowUnavailable(); });
    }
};

QV_COMPONENT(UnavailableShortcut);

}  // namespace qv
