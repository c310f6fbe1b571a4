// What the lessons share: their flags in the preference store, and a few questions about the current player.
#pragma once

#include <string>
#include <string_view>

namespace qv::Onboarding {

inline constexpr const char* kGuideHeroId = "Archer_01";

// Sets the flag and saves the store.
void SaveFlag(std::string_view key);

// For the keys of lessons that each player of a device gets once: the player id, or "local_profile".
std::string CurrentPlayerScope();
// Both are false without a profile.
bool IsTutorialComplete();
bool HasCleared(std::string_view stageId);

// Whether one of the popups and panels that every introduction waits for is up, or about to be.
bool IsScreenBusy();

}  // namespace qv::Onboarding
