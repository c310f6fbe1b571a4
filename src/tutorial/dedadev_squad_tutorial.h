// The one-time lesson on filling a squad slot, owed from the moment Dedadev is recruited. Kept per player.
#pragma once

#include <string_view>

namespace qv::DedadevSquadTutorial {

inline constexpr const char* HeroName = "Dedadev";

bool IsPending();
bool IsDedadev(std::string_view heroNameOrId);
void QueueIfDedadev(std::string_view heroNameOrId);
void Complete();
// Each step is reported once per player and run.
void TrackStep(std::string_view step, int slotIndex = -1, std::string_view reason = {});

}  // namespace qv::DedadevSquadTutorial
