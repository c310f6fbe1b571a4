// The introduction to the arena, and the one test of whether the arena is open.
#pragma once

namespace qv::ArenaOnboarding {

inline constexpr const char* UnlockClearKey = "2-10";

bool IsArenaUnlocked();
bool IntroDone();
bool IsIntroPending();
void MarkIntroDone();
void ResetForTutorialReplay();

}  // namespace qv::ArenaOnboarding
