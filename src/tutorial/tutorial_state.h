// The tutorial step on the profile.
#pragma once

#include <string>

namespace qv {

namespace TutorialState {

// 0 without a profile.
int Current();
bool IsActive();
bool RequiresFirstBattle();
// True when the first battle is running and has shown its own prompt instead.
bool TryBlockFirstBattleNavigation(const std::string& targetScene, const std::string& source);

}  // namespace TutorialState
}  // namespace qv
