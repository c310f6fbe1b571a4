// The introduction to relic bosses.
#pragma once

namespace qv::RelicBossOnboarding {

inline constexpr const char* FirstBossId = "IceGolem";

int UnlockLevel();
bool IsUnlocked();
bool IntroDone();
bool IsIntroPending();
void MarkIntroDone();
void ResetForTutorialReplay();

}  // namespace qv::RelicBossOnboarding
