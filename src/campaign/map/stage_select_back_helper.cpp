/*
 * Leaves the stage map for the main menu or the remembered return scene, with game modes as the
 * fallback; the controller's back button asks ReturnScene for the same target.
 */
#include "campaign/map/stage_select_back_helper.h"

#include "app/scene_loader.h"
#include "base/strings.h"
#include "campaign/campaign_context.h"
#include "engine/scene/scenes.h"

namespace qv {

QV_COMPONENT(StageSelectBackHelper);

std::string StageSelectBackHelper::ReturnScene() {
    const std::string& scene = CampaignContext::StageSelectReturnSceneName();
    return IsBlank(scene) ? SceneLoader::SCENE_GAMEMODES : scene;
}

void StageSelectBackHelper::GoBack() { Scenes::Load(ReturnScene()); }
void StageSelectBackHelper::GoHome() { SceneLoader::GoToMainMenu(); }

}  // namespace qv
