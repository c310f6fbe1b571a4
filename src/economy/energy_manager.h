// Energy, the stamina that battles and sweeps spend. It lives on the profile and regenerates from a time stamp there.
// An overload without a profile acts on the current player, and does nothing when there is none.
#pragma once

#include "base/event.h"

namespace qv {

struct PlayerProfile;

namespace EnergyManager {

inline constexpr int REGEN_INTERVAL_SEC = 360;
inline constexpr int BATTLE_COST = 6;

// The price of a normal campaign stage, by its gameplay chapter number.
int StageCost(int chapter);

// Unless forced, this runs at most once a second however many callers ask.
void TickRegen(PlayerProfile& profile, bool force = false);
void TickRegen();
bool TryConsume(int amount, PlayerProfile& profile);
bool TryConsume(int amount);
void Refill(PlayerProfile& profile);
void Refill();

int SecondsToNextRegen(const PlayerProfile& profile);
int SecondsToNextRegen();
int SecondsUntilFull(const PlayerProfile& profile);
int SecondsUntilFull();

Event<>& OnEnergyChanged();
// For code that changed the energy or its cap on the profile itself.
void NotifyAuthoritativeChanged();

}  // namespace EnergyManager
}  // namespace qv
