#include "menu/energy_notification_manager.h"
#include "menu/main_menu_warmup_service.h"
#include "menu/notification_manager.h"
#include "menu/settings_panel.h"

namespace qv {

void EnergyNotificationManager::EnsureExists() {}
void EnergyNotificationManager::OnProfileLoaded(const PlayerProfile& profile) {}
void EnergyNotificationManager::RequestPermissionAfterMilestone() {}
void EnergyNotificationManager::ResetForAccountChange() {}

void MainMenuWarmupService::EnsureRunning() {}
void MainMenuWarmupService::PauseForSceneTransition() {}

bool NotificationManager::HasDailyReward() { return false; }
bool NotificationManager::HasHeroCollectionPending() { return false; }
bool NotificationManager::HasSummonAvailable() { return false; }
bool NotificationManager::HasCampaignProgress() { return false; }
bool NotificationManager::HasMissionClaimable() { return false; }
bool NotificationManager::HasRankingReward() { return false; }
bool NotificationManager::HasShopOffer() { return false; }
bool NotificationManager::HasInventoryNew() { return false; }
bool NotificationManager::HasGuildPending() { return false; }
bool NotificationManager::HasUpgradePending() { return false; }
bool NotificationManager::HasBossAvailable() { return false; }
bool NotificationManager::HasFriendsRequest() { return false; }
bool NotificationManager::HasCommunityMessage() { return false; }
bool NotificationManager::HasBattlePassClaimable() { return false; }
bool NotificationManager::HasCampaignStarRewardClaimable() { return false; }

void SettingsPanel::TryVibrate() {}

}  // namespace qv
