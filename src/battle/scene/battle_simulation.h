// Plays a whole battle, every wave of it, on automatic play with no views, for tests and the balance benchmark. The
// fight runs by itself on its own clock, from wait to wait. Gear, talents and
// skill levels are the signed-in player's, as in a real battle. The same seed gives the same fight.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/rules/battle_types.h"
#include "battle/rules/enemy_wave_builder.h"
#include "core/definitions/owned_hero.h"

namespace qv {

class Fight;
struct RaidBossDefinition;
enum class RaidDifficulty;

struct BattleSimulation {
    struct Outcome {
        bool victory = false;
        int wavesCleared = 0;
        int actions = 0;
        // How long the fighting would have taken to watch at normal speed.
        double seconds = 0;
        // As the last wave left them.
        BattleUnits heroes;
        BattleUnits enemies;

        int Survivors() const;
    };

    std::vector<OwnedHero> squad;  // the leader first
    uint64_t seed = 1;
    // The length of a step of the fight's clock; 0 steps from wait to wait. It changes `seconds` a little and the
    // fight not at all.
    double frameSeconds = 0;
    // Called before the battle starts, to subscribe to its events.
    std::function<void(Fight&)> observe;

    // Throws for a stage without enemies.
    Outcome PlayStage(const StageChoice& choice) const;
    Outcome PlayRelicBoss(const BossDefinition& boss, int stage) const;
    // One raid attempt against a pool of that many hit points, with the raid's rules and its turn limit.
    Outcome PlayRaid(const RaidBossDefinition& raid, RaidDifficulty tier, int64_t poolHp) const;
    // Against ready-made units, which the fight uses up.
    Outcome PlayWaves(const std::vector<BattleUnits>& waves) const;
};

}  // namespace qv
