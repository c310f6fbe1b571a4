// What the main menu opens by itself. Each routine polls until the screen is free, presents once, and ends.
#pragma once

#include "engine/ui/widget.h"

namespace qv::MenuPresentations {

Routine HeroUnlock(Widget screen);
Routine WelcomeOffer(Widget screen);
// Waits for as long as the welcome offer is due.
Routine AscensionOffer(Widget screen);

}  // namespace qv::MenuPresentations
