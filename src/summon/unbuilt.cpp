/*
 * Keeps the roulette closed: opening it only calls ShowUnavailable, and IsOpen is never true.
 */
#include "app/scene_loader.h"
#include "summon/roulette_controller.h"

namespace qv {

void RouletteController::OpenRoulette() { SceneLoader::ShowUnavailable(); }
bool RouletteController::IsOpen() { return false; }
void RouletteController::ShutdownForSceneTransition() {}

}  // namespace qv
