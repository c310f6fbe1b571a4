// The guide's pointers at a hero's tile, which lead into the lessons on gear, skills and talents.
#pragma once

#include "base/lifetime.h"
#include "engine/async/routine.h"

namespace qv {

class HeroStrip;

namespace CollectionPointers {

// Looks once whether the gear or the skill lesson is owed.
Routine PointAtUpgradeHero(Ref<HeroStrip> strip);
// Waits for as long as the talent lesson may yet become due.
Routine PointAtTalentHero(Ref<HeroStrip> strip);
// The talent lesson is waiting for its token or its turn, or it is not known yet how far it has come.
bool TalentLessonMayComeDue();

}  // namespace CollectionPointers
}  // namespace qv
