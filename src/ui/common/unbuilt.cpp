#include "ui/common/element_badge.h"
#include "ui/common/hero_unlock_announcement.h"
#include "ui/common/localization_manager.h"
#include "ui/common/system_popup_controller.h"
#include "ui/common/toast.h"

namespace qv {

Sprite ElementBadge::GetGemSprite(Element) { return {}; }

void HeroUnlockAnnouncement::Queue(std::string_view) {}

void Toast::Show(const std::string& message, float seconds) {}

std::string LocalizationManager::Get(std::string_view key) { return std::string(key); }

void SystemPopupController::ShowNetwork(Action onRetry) {}
void SystemPopupController::ShowRetry(const std::string& title, const std::string& body, const std::string& retryLabel,
                                      Action onRetry) {}
void SystemPopupController::HideNetwork(const std::string& owner) {}
void SystemPopupController::SetNetworkChecking(bool checking, const std::string& owner) {}
bool SystemPopupController::IsNetworkVisible() { return false; }
bool SystemPopupController::IsRequiredUpdateVisible() { return false; }
void SystemPopupController::ShowVersionUpdate(const TitleConfig* config, bool required) {}

}  // namespace qv
