// How far the current player has come through the scripted tutorial. The step lives on the profile and moves
// 1 (the first battle is owed), 50 (the map points at stage 2), 100 (finished).
#pragma once

#include <string>

#include "tutorial/rules/tutorial_steps.h"

namespace qv {

struct BattleResult;

namespace TutorialState {

// 0 without a profile.
int Current();
bool IsActive();
bool RequiresFirstBattle();
bool IsFirstBattleScene();
std::string StepName(int step);

// Never clears the profile's `tutorialComplete`.
void SetStep(int step, bool persist = true);
void Complete();

bool IsConfirmedFirstBattleResult(const BattleResult& result);
// These two answer whether they moved the tutorial on to stage 2.
bool ApplyConfirmedFirstBattleResult(const BattleResult& result, const std::string& source);
bool ReconcileFirstBattleFromVerifiedProgress(const std::string& source);

// True when the first battle is running and has shown its own prompt instead.
bool TryBlockFirstBattleNavigation(const std::string& targetScene, const std::string& source);

}  // namespace TutorialState
}  // namespace qv
