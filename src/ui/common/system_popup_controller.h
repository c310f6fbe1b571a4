// The two modal popups above everything else: the network popup with its retry button, and the version-update popup.
// The network popup has an owner; one that BattleStartOwner holds is never taken over by the connectivity watcher.
#pragma once

#include <string>

#include "base/event.h"

namespace qv {

struct TitleConfig;

namespace SystemPopupController {

inline constexpr const char* ConnectivityOwner = "connectivity";
inline constexpr const char* BattleStartOwner = "battle_start";
inline constexpr const char* NetworkPrefabPath = "UI/SystemPopups/NetworkConnectionPopup";
inline constexpr const char* UpdatePrefabPath = "UI/SystemPopups/VersionUpdatePopup";

// A press puts the popup into its checking state; the caller ends that, hides the popup or shows it again.
void ShowNetwork(Action onRetry);
// These two are for BattleStartOwner; a blank text takes the standard one. True when the player can press retry now.
// `failedRetry` is what a retry that opens the popup again says failed; blank, that the servers are still out of reach.
void ShowRetry(const std::string& title, const std::string& body, const std::string& retryLabel, Action onRetry,
               const std::string& failedRetry = "");
bool TryShowRetry(const std::string& title, const std::string& body, const std::string& retryLabel, Action onRetry,
                  const std::string& failedRetry = "");
// The empty owner closes the popup whoever holds it.
void HideNetwork(const std::string& owner = ConnectivityOwner);
void SetNetworkChecking(bool checking, const std::string& owner = ConnectivityOwner);
bool IsNetworkVisible();

void ShowVersionUpdate(const TitleConfig* config, bool required);
void CloseOptionalUpdate();
bool IsVersionUpdateVisible();
bool IsRequiredUpdateVisible();

}  // namespace SystemPopupController
}  // namespace qv
