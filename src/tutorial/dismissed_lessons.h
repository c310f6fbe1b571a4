// The lessons that a player has sent away with a tap on Diza: each stays away for that player's save, across starts,
// until the tutorial is replayed.
#pragma once

#include <string_view>

namespace qv::DismissedLessons {

bool IsDismissed(std::string_view lesson);
// Saves the store.
void Dismiss(std::string_view lesson);
// A lesson left while it stands by a tap on its box, rather than by what it asks for, has been sent away.
void DismissIfLeftByATap(std::string_view lesson);
// Without saving; the caller saves.
void ResetForTutorialReplay();

}  // namespace qv::DismissedLessons
