// Loads the art of likely next screens while the main menu is idle: one asset at a time, only while frames are fast,
// and only up to a texture budget.
#pragma once

#include <cstdint>

namespace qv {

namespace MainMenuWarmupService {

void EnsureRunning();
void PauseForSceneTransition();
bool IsRunning();
int HeldAssetCount();
// 0 or less is a device that does not tell its memory.
int64_t GetMemoryBudgetBytes(int systemMemoryMb);

}  // namespace MainMenuWarmupService
}  // namespace qv
