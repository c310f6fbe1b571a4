// How far the current player has come through the scripted tutorial. The step lives on the profile and moves
// 1 (the first battle is owed), 50 (the map points at stage 2), 100 (finished).
#pragma once

#include <string>

namespace qv {

struct BattleResult;

namespace TutorialState {

inline constexpr int STEP_ACTIVE = 1;
inline constexpr int STEP_WELCOME = STEP_ACTIVE;
inline constexpr int STEP_PICK_STAGE = 2;
inline constexpr int STEP_READY_PARTY = 3;
inline constexpr int STEP_IN_BATTLE = 4;
inline constexpr int STEP_GOTO_STAGE2 = 50;
inline constexpr int STEP_COMPLETE = 100;
inline constexpr const char* FIRST_BATTLE_STAGE_ID = "1-1";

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
