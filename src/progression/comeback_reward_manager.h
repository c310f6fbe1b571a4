// The supply drop for a player who returns after some days.
#pragma once

#include <string>

namespace qv {

namespace ComebackRewardManager {

void BindAccount(const std::string& playerId);
void RefreshAfterConnectivity();
// The claim outbox has emptied: the comeback reward's state may have changed on the server.
void RefreshAfterInstantClaimsSettled(const std::string& ownerPlayerId);
void ReportOrganicOpen(const std::string& trigger);
void ReportTrueOpenFromPush(const std::string& pushKind, int notificationId, bool warmOpen);
void ResetForAccountChange();
// Forgets the return-gap telemetry of every account on the device.
void ClearReturnGapTelemetryForPrivacyOptOut();

}  // namespace ComebackRewardManager
}  // namespace qv
