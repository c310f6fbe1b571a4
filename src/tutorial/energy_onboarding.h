// The introduction to energy, owed while the player runs low, and the free first refill.
#pragma once

namespace qv::EnergyOnboarding {

inline constexpr int EnergyThreshold = 10;

bool IntroDone();
bool IsIntroPending();
void MarkIntroDone();
bool FirstRefillFree();
void MarkFirstRefillUsed();
// Does not give the free refill back.
void ResetForTutorialReplay();

}  // namespace qv::EnergyOnboarding
