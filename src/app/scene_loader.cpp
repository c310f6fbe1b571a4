/*
 * Puts a scene request through two checks, the tutorial's block and then the scene's existence,
 * before the fader loads it, or the engine does so directly when there is no fader.
 */
#include "app/scene_loader.h"

#include "app/scene_fader.h"
#include "app/toast_manager.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/scene/scenes.h"
#include "engine/scene_file/component_type.h"
#include "summon/roulette_controller.h"
#include "tutorial/tutorial_popup.h"
#include "tutorial/tutorial_state.h"
#include "ui/common/toast.h"

namespace qv {

QV_COMPONENT(SceneLoader);

void SceneLoader::OnCreate() {
    if (!ClaimInstance()) return;
    // A loader that fails to claim the instance has returned by now, so a duplicate does not get
    // as far as the fader and the toasts.
    SceneFader::EnsureInstance("SceneFader");
    ToastManager::EnsureInstance("ToastManager");
}

void SceneLoader::Load(const std::string& sceneName) {
    // The block is asked first, so a blocked request for an unknown scene does not reach
    // ShowUnavailable.
    if (TutorialState::TryBlockFirstBattleNavigation(sceneName, "scene_loader")) return;
    if (!Scenes::Exists(sceneName)) return ShowUnavailable();
    Log::Info("Loading scene: {}", sceneName);
    if (SceneFader* fader = SceneFader::Instance()) {
        fader->FadeAndLoadScene(sceneName);
    } else {
        Scenes::Load(sceneName);
    }
}

void SceneLoader::ShowUnavailable() {
    // A guide that points at this feature would wait for ever.
    TutorialPopup::Hide("feature_unavailable");
    Toast::Show("This is not in the game yet.");
}

bool SceneLoader::IsBootScene(const std::string& sceneName) {
    return EqualsIgnoreCase(sceneName, SCENE_BOOT) || EqualsIgnoreCase(sceneName, "PreBoot");
}

bool SceneLoader::IsLoading() { return SceneFader::Instance() && SceneFader::Instance()->IsLoading(); }

void SceneLoader::GoToSummon() { RouletteController::OpenRoulette(); }

}  // namespace qv
