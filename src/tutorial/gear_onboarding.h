// The guided first gear upgrade, owed after stage 1-2. With the early retention flow on, only an upgrade that the
// server has confirmed ends it.
#pragma once

#include <string>

namespace qv {

struct PlayerProfile;

namespace GearOnboarding {

bool IsDone();
bool IsPending();
// Some worn piece of armour can be upgraded now.
bool HasAffordableGuidedUpgrade(const PlayerProfile& profile);
bool HeroHasAffordableUpgrade(const PlayerProfile& profile, const std::string& heroId);
bool HasConfirmedUpgradeEvidence(const PlayerProfile& profile);
void MarkConfirmedUpgrade(const PlayerProfile& profile);
void NotifyUpgradePerformed();
void ResetForTutorialReplay();

}  // namespace GearOnboarding
}  // namespace qv
