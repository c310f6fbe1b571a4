// The supply drop for a player who returns after some days.
#pragma once

#include <string>

#include "base/event.h"
#include "engine/async/task.h"

namespace qv {

namespace ComebackRewardManager {

void BindAccount(const std::string& playerId);
// The supply drop of the bound account: armed once earned, ready when its wait is over, claimed once.
bool IsArmed();
bool IsReady();
bool IsClaimed();
// Whole seconds until the armed drop is ready, counted on the real-time clock; 0 when not armed or ready.
int RemainingSeconds();
std::string RemainingText();
// Starts a state request when one is due; never waits.
void EnsureArmed();
// After every change of what the chip shows.
Event<>& StateChanged();
// True when the supply drop is claimed now; it shows its own toasts.
Task<bool> ClaimAsync();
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
