// The network, retry and version-update popups.
#pragma once

#include <string>

#include "engine/async/event.h"

namespace qv {

struct TitleConfig;

namespace SystemPopupController {

void ShowNetwork(Action onRetry);
void ShowRetry(const std::string& title, const std::string& body, const std::string& retryLabel, Action onRetry);
void HideNetwork(const std::string& owner = "connectivity");
void SetNetworkChecking(bool checking, const std::string& owner = "connectivity");
bool IsNetworkVisible();
bool IsRequiredUpdateVisible();
void ShowVersionUpdate(const TitleConfig* config, bool required);

}  // namespace SystemPopupController
}  // namespace qv
