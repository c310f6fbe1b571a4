// Points the player from the main menu at a feature that has just opened.
#pragma once

#include "engine/async/routine.h"

namespace qv {

class MainMenuController;

namespace MenuPointers {

// Shows the first introduction that is due, trying for three seconds.
Routine Run(Ref<MainMenuController> menu);
void HideForSceneChange();

}  // namespace MenuPointers
}  // namespace qv
