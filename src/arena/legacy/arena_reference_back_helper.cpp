/*
 * Two button actions for a layout, each handing straight to a SceneLoader call and keeping no
 * state.
 */
#include "arena/legacy/arena_reference_back_helper.h"

#include "app/scene_loader.h"

namespace qv::legacy {

QV_COMPONENT(ArenaReferenceBackHelper);

void ArenaReferenceBackHelper::GoBack() { SceneLoader::GoToGameModes(); }

void ArenaReferenceBackHelper::GoHome() { SceneLoader::GoToMainMenu(); }

}  // namespace qv::legacy
