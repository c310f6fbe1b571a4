/*
 * Asks for the back key every frame and loads targetScene on a press, unless the tutorial blocks
 * that move.
 */
#include "ui/common/escape_back_handler.h"

#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "engine/scene_file/component_type.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/back_key.h"

namespace qv {

QV_COMPONENT_AS(EscapeBackHandler, "EscapeBackHandler", "targetScene");

void EscapeBackHandler::Update() {
    // With an empty target the key is not even asked for.
    if (targetScene.empty() || !BackKey::ForScreen()) return;
    if (TutorialState::TryBlockFirstBattleNavigation(targetScene, "escape_back_handler")) return;
    AudioManager::PlayButtonClick();
    SceneLoader::LoadScene(targetScene);
}

}  // namespace qv
