// One opponent as a row of the arena screen shows it, and how hard that opponent looks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/render/sprite.h"

namespace qv {

namespace ArenaController {

enum class Difficulty { Easy = 0, Normal = 1, Hard = 2 };

struct OpponentData {
    int rank = 0;
    std::string name;
    int64_t power = 0;
    int eventPoints = 0;
    bool eventBountyAvailable = false;
    std::array<Sprite, 3> heroPortraits;
    std::array<int, 3> heroLevels{};
    std::array<int, 3> heroStars{};
    std::array<Sprite, 3> heroFrames;
};

}  // namespace ArenaController

}  // namespace qv
