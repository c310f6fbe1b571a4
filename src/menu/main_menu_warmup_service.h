// Loads the art of likely next screens while the main menu is idle.
#pragma once

namespace qv {

namespace MainMenuWarmupService {

void EnsureRunning();
void PauseForSceneTransition();

}  // namespace MainMenuWarmupService
}  // namespace qv
