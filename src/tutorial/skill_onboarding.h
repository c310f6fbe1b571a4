// The introduction to skill upgrades, owed once the first tome is earned and Diza's ultimate is affordable.
#pragma once

namespace qv {

struct HeroData;
struct PlayerProfile;

namespace SkillOnboarding {

inline constexpr const char* DizaHeroId = "Archer_01";
// Set to 1 by whoever grants the first tome.
inline constexpr const char* PendingPref = "tut_pending_skilltome";

bool IsDone();
bool IsPending();
bool HasAffordableDizaUpgrade(const PlayerProfile& profile);
// -1 for a hero with no skills.
int UltimateSkillIndex(const HeroData* hero);
void NotifyUpgradePerformed();
void ResetForTutorialReplay();

}  // namespace SkillOnboarding
}  // namespace qv
