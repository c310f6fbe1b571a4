// The game's entry, for the window, the script driver and the tests.
#pragma once

namespace qv {

// Runs the start-up hooks and asks for the boot scene. The preference store is open by now.
void StartGame();

}  // namespace qv
