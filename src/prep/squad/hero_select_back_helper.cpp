/*
 * Passes the back and home actions straight on to the scene loader.
 */
#include "prep/squad/hero_select_back_helper.h"

#include "app/scene_loader.h"

namespace qv {

QV_COMPONENT(HeroSelectBackHelper);

void HeroSelectBackHelper::GoBack() { SceneLoader::GoToStageSelect(); }

void HeroSelectBackHelper::GoHome() { SceneLoader::GoToMainMenu(); }

}  // namespace qv
