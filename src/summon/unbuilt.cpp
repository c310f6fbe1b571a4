#include "summon/roulette_controller.h"

namespace qv {

void RouletteController::OpenRoulette() {}
bool RouletteController::IsOpen() { return false; }
void RouletteController::ShutdownForSceneTransition() {}

}  // namespace qv
