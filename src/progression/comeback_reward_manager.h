// The supply drop for a player who returns after some days.
#pragma once

#include <string>

namespace qv {

namespace ComebackRewardManager {

void BindAccount(const std::string& playerId);
void RefreshAfterConnectivity();
void ReportOrganicOpen(const std::string& trigger);
void ReportTrueOpenFromPush(const std::string& pushKind, int notificationId, bool warmOpen);
void ResetForAccountChange();

}  // namespace ComebackRewardManager
}  // namespace qv
