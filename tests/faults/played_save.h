// A journey from an empty folder, in legs that each begin with a launch: two wins, a level-up, an upgrade, a star
// claim, a sweep and a hero's unlock; then, years later, a spin of the Orrery, the shop's first chest and a purchase of
// gold, a guild founded and given to, a pass tier claimed, an arena attack and a raid attack.
#pragma once

#include <span>
#include <string>

#include "support/game_test.h"

namespace qv::test {

struct Leg {
    const char* name;
    void (*play)(Driver& game);
};

std::span<const Leg> JourneyLegs();

// Until the boot has handed over to the first screen.
void FinishBoot(Driver& game);
void OpenFirstMap(Driver& game);

// What the player owns and has achieved, as one comparable text.
std::string Ledger();

// Replaces whatever `to` held.
void CopySave(const std::string& from, const std::string& to);

}  // namespace qv::test
