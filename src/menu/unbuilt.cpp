#include "menu/energy_notification_manager.h"
#include "menu/main_menu_warmup_service.h"

namespace qv {

void EnergyNotificationManager::EnsureExists() {}
void EnergyNotificationManager::OnProfileLoaded(const PlayerProfile& profile) {}
void EnergyNotificationManager::RequestPermissionAfterMilestone() {}
void EnergyNotificationManager::ResetForAccountChange() {}

void MainMenuWarmupService::EnsureRunning() {}
void MainMenuWarmupService::PauseForSceneTransition() {}

}  // namespace qv
