// The shard roulette's overlay.
#pragma once

namespace qv {

namespace RouletteController {

void OpenRoulette();
bool IsOpen();
// Closes every roulette that is open, at once.
void ShutdownForSceneTransition();

}  // namespace RouletteController
}  // namespace qv
