// The device's spin for whoever is signed in, on the rotation in force for them.
#include "app/game_services.h"
#include "core/profile/player_profile.h"
#include "summon/rules/roulette_spin.h"

namespace qv::RouletteManager {

std::optional<SpinResult> Spin(Stake stake) {
    const auto player = GameServices::Player();
    if (!player) return std::nullopt;
    return Spin(*player, stake, GetActiveRotation(*player));
}

}  // namespace qv::RouletteManager
