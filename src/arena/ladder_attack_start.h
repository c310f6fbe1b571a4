// Starting an attack on a ladder entry, as every arena screen does it: refused with a toast without attacks left or
// without a hero, else the target is set and the squad selection opens.
#pragma once

#include <memory>

namespace qv {

struct LadderEntry;
struct PlayerProfile;

// True when the squad selection was opened for the attack.
bool StartLadderAttack(PlayerProfile& profile, const std::shared_ptr<LadderEntry>& entry);

}  // namespace qv
