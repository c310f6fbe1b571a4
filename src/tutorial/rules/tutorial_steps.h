// The scripted tutorial's steps, which live on the profile, and what the service must know of them: the step moves
// 1 (the first battle is owed), 50 (the map points at stage 2), 100 (finished).
#pragma once

#include <string_view>

#include "core/profile/player_profile.h"

namespace qv::TutorialState {

inline constexpr int STEP_ACTIVE = 1;
inline constexpr int STEP_WELCOME = STEP_ACTIVE;
inline constexpr int STEP_PICK_STAGE = 2;
inline constexpr int STEP_READY_PARTY = 3;
inline constexpr int STEP_IN_BATTLE = 4;
inline constexpr int STEP_GOTO_STAGE2 = 50;
inline constexpr int STEP_COMPLETE = 100;
inline constexpr const char* FIRST_BATTLE_STAGE_ID = "1-1";

// The tutorial's first battle, which the game starts from the boot with no squad screen to pay for it, so it costs no
// energy: stage 1-1 while the tutorial still owes it and the stage was never cleared.
inline bool IsOwedFirstBattle(const PlayerProfile& profile, std::string_view stageId) {
    return stageId == FIRST_BATTLE_STAGE_ID && !profile.tutorialComplete && profile.tutorialStep < STEP_GOTO_STAGE2 &&
           !profile.IsStageCleared(FIRST_BATTLE_STAGE_ID);
}

}  // namespace qv::TutorialState
