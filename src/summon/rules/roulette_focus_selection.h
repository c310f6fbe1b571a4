// Which heroes the roulette's focus may be set to, which one it shows, how the arrows move it and when they work:
// the screen's side of the focus rules, shared by the Orrery and the older side-panel layout.
#pragma once

#include <vector>

#include "summon/rules/roulette_progress.h"

namespace qv {
struct HeroData;
struct PlayerProfile;
}  // namespace qv

namespace qv::RouletteFocusSelection {

using Heroes = std::vector<const HeroData*>;

// In wheel order, every roster hero the focus may be set to (twice when it stands twice on the wheel).
Heroes FocusList(const PlayerProfile* profile, const Heroes& roster);
// The stored focus while it is valid, else the list's hero of the stored id, else the list's first; none when empty.
const HeroData* Selected(const PlayerProfile* profile, const Heroes& focus);
// Repairs a stored focus that names no valid hero. True when it chose one, which the caller saves.
bool EnsureDefault(PlayerProfile* profile, const Heroes& focus, const Heroes& roster);
// Where an arrow moves the focus; both ends wrap. None for an empty list.
const HeroData* CycleTarget(const PlayerProfile* profile, const Heroes& focus, int direction);
// Whether the arrows offer a choice: two heroes or more, or one that is not the selected one.
bool HasChoice(const Heroes& focus, const HeroData* selected);

}  // namespace qv::RouletteFocusSelection
