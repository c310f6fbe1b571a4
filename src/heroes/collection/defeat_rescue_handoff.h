// After a defeat the battle may send the player to upgrade one piece of gear. This carries that errand across the
// scene change, and remembers the way back to the lost stage. It holds for five minutes, and for one account.
#pragma once

#include <optional>
#include <string>

#include "engine/async/routine.h"

namespace qv {

struct PlayerProfile;

namespace DefeatRescueHandoff {

inline constexpr float DefeatRescueHandoffLifetimeSeconds = 300;

struct Upgrade {
    std::string heroName;
    std::string gearInstanceId;
    std::string stageId;
};

void Queue(std::string ownerPlayerId, Upgrade upgrade);
// Given out once; the way back stays.
std::optional<Upgrade> TryTakeUpgrade(const PlayerProfile& profile);
Routine OpenUpgradeNextFrame(Upgrade upgrade);
// True when the lost stage is still the selected one. The hand-off is gone either way.
bool TryConsumeReturn();
// Where the collection's way out leads: the lost stage's map, or else the main menu. The hand-off is gone afterwards.
const char* ConsumeExitScene();
void Clear();

}  // namespace DefeatRescueHandoff
}  // namespace qv
