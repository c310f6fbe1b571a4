/*
 * Reads and moves the tutorial step stored on the player's profile, and decides when the first
 * battle counts as won. A fresh battle result and progress already on the profile are two ways to
 * the same move, MoveOnToStageTwo, and both are refused unless the first battle is still owed.
 * Step changes go through SetStep, which also reports and saves them.
 */
#include "tutorial/tutorial_state.h"

#include "analytics/analytics_tracker.h"
#include "app/game_services.h"
#include "app/scene_loader.h"
#include "core/profile/player_profile.h"
#include "core/records/battle_records.h"
#include "engine/scene/scenes.h"
#include "tutorial/tutorial_director.h"

namespace qv::TutorialState {
namespace {

bool MoveOnToStageTwo(const std::string& source, const char* reason) {
    // Sent before SetStep, so that Current() still gives the step being left.
    AnalyticsTracker::TrackTutorialRouting(source, "stage_2_pointer", reason, true, Current());
    SetStep(STEP_GOTO_STAGE2);
    return true;
}

}  // namespace

int Current() {
    const auto player = GameServices::Player();
    return player ? player->tutorialStep : 0;
}

bool IsActive() { return Current() >= STEP_ACTIVE && Current() < STEP_COMPLETE; }

bool RequiresFirstBattle() {
    // IsActive also proves that there is a profile, since Current() is 0 without one, so it must
    // stay first.
    return IsActive() && Current() < STEP_GOTO_STAGE2 && !GameServices::Player()->tutorialComplete;
}

bool IsFirstBattleScene() { return RequiresFirstBattle() && Scenes::ActiveName() == SceneLoader::SCENE_BATTLE; }

std::string StepName(int step) {
    switch (step) {
        case STEP_ACTIVE: return "tutorial_active";
        case STEP_GOTO_STAGE2: return "go_to_stage_2";
        case STEP_COMPLETE: return "tutorial_complete";
        default: return fmt::format("tutorial_step_{}", step);
    }
}

void SetStep(int step, bool persist) {
    const auto player = GameServices::Player();
    if (!player) return;
    // Going from 50 to 100 reports both the step and the completion; setting 100 again reports
    // neither, but still saves by default.
    const int before = std::exchange(player->tutorialStep, step);
    if (step >= STEP_COMPLETE) player->tutorialComplete = true;
    if (step != before) AnalyticsTracker::TrackTutorialStep(StepName(step), step);
    if (step >= STEP_COMPLETE && before < STEP_COMPLETE) AnalyticsTracker::TrackTutorialCompleted(step);
    if (persist) GameServices::SavePlayer();
}

void Complete() { SetStep(STEP_COMPLETE); }

bool IsConfirmedFirstBattleResult(const BattleResult& result) {
    return result.success && result.validated && result.starsEarned > 0 && result.stageId == FIRST_BATTLE_STAGE_ID;
}

bool ApplyConfirmedFirstBattleResult(const BattleResult& result, const std::string& source) {
    return RequiresFirstBattle() && IsConfirmedFirstBattleResult(result) &&
           MoveOnToStageTwo(source, "verified_battle_result");
}

bool ReconcileFirstBattleFromVerifiedProgress(const std::string& source) {
    // RequiresFirstBattle comes first because the next operand dereferences the player.
    return RequiresFirstBattle() &&
           TutorialDirector::HasTrustedStageClear(*GameServices::Player(), FIRST_BATTLE_STAGE_ID) &&
           MoveOnToStageTwo(source, "verified_progress_recovery");
}

bool TryBlockFirstBattleNavigation(const std::string& targetScene, const std::string& source) {
    if (!IsFirstBattleScene() || targetScene == SceneLoader::SCENE_BOOT) return false;
    AnalyticsTracker::TrackTutorialNavigationBlocked(source, targetScene, Current());
    TutorialDirector::ShowFirstBattleRecoveryPrompt(source, targetScene);
    return true;
}

}  // namespace qv::TutorialState
