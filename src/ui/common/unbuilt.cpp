// Neutral bodies for the tutorial's calls that are on their way. They are weak, so the real ones replace them.
#include "tutorial/arena_onboarding.h"
#include "tutorial/dedadev_squad_tutorial.h"
#include "tutorial/energy_onboarding.h"
#include "tutorial/tutorial_popup.h"

namespace qv {

[[gnu::weak]] bool ArenaOnboarding::IsArenaUnlocked() { return false; }
[[gnu::weak]] void DedadevSquadTutorial::QueueIfDedadev(std::string_view) {}
[[gnu::weak]] bool EnergyOnboarding::IsIntroPending() { return false; }
[[gnu::weak]] void EnergyOnboarding::MarkIntroDone() {}
[[gnu::weak]] bool EnergyOnboarding::FirstRefillFree() { return false; }
[[gnu::weak]] void EnergyOnboarding::MarkFirstRefillUsed() {}
[[gnu::weak]] bool TutorialPopup::IsShowing() { return false; }
[[gnu::weak]] void TutorialPopup::ShowGuide(std::string, std::vector<Step>, Action) {}

}  // namespace qv
