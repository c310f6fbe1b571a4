#include "ui/common/escape_back_handler.h"

#include "app/audio_manager.h"
#include "app/scene_loader.h"
#include "engine/scene_file/component_type.h"
#include "engine/ui/input.h"
#include "tutorial/tutorial_state.h"

namespace qv {

QV_COMPONENT_AS(EscapeBackHandler, "EscapeBackHandler", "targetScene");

void EscapeBackHandler::Update() {
    if (!Input::BackPressed() || targetScene.empty()) return;
    if (TutorialState::TryBlockFirstBattleNavigation(targetScene, "escape_back_handler")) return;
    AudioManager::PlayButtonClick();
    SceneLoader::LoadScene(targetScene);
}

}  // namespace qv
