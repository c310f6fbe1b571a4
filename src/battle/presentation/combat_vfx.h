// The small particle bursts of a fight, from pools. Each plays where `anchor` is now, as a child of its parent.
#pragma once

#include <string>

#include "engine/ui/widget.h"

namespace qv::CombatVFX {

inline constexpr int ImpactPoolCapacity = 16;
inline constexpr int DustPoolCapacity = 10;

// A tint of kClear gives warm yellow.
void SpawnImpactSparks(const Widget& anchor, Color tint, int particleCount);
void SpawnDustPuff(const Widget& anchor, int particleCount);
// A copy of a template of particle emitters, for four seconds. Nothing for an empty key.
void SpawnPrefab(const std::string& templateKey, const Widget& anchor);

// Fills the pools over a few frames.
Routine Prewarm();

}  // namespace qv::CombatVFX
