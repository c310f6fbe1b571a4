// The "out of energy" dialog: a countdown to the next point, and the ways to keep playing for free. Each entry point
// answers whether a dialog is on screen afterwards; when there is no way to offer, the caller shows its own message.
#pragma once

namespace qv {

class IBackendService;

namespace EnergyRedirectDialog {

bool TryShowForStageSelect(int requiredEnergy);
bool TryShowForBlockedBattle(int requiredEnergy);
// Only when the server refused the last battle start for lack of energy.
bool TryShowForServerBlockedStart(const IBackendService* backend, int requiredEnergy);

}  // namespace EnergyRedirectDialog
}  // namespace qv
