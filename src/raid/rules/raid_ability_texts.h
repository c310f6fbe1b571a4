// What the fight says about a raid boss's abilities: the name on a slot's tooltip, its rules, and the line that the
// battle flashes when one goes off.
#pragma once

#include <string>

#include "raid/raid_boss_definition.h"

namespace qv::RaidAbilityTexts {

std::string Title(RaidMechanic mechanic);
// The rules and, last, the cadence in gold.
std::string Body(const RaidAbility& ability);
// The turn label's line for a Devour that met a landed break, or one that did not.
std::string DevourLine(const std::string& heroName, bool countered);
// Empty for a mechanic that flashes nothing of its own.
std::string FlashLine(RaidMechanic mechanic);

inline constexpr const char* kBreakCall = "MANUAL BREAK NOW — AUTO cannot interrupt. Use DEFENSE DOWN or STUN!";

}  // namespace qv::RaidAbilityTexts
