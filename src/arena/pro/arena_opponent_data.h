// One opponent as a row of the arena screen shows it, and how hard that opponent looks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/record.h"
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
    std::vector<Sprite> heroPortraits = std::vector<Sprite>(3);
    std::vector<int> heroLevels = std::vector<int>(3);
    std::vector<int> heroStars = std::vector<int>(3);
    std::vector<Sprite> heroFrames = std::vector<Sprite>(3);

    QV_RECORD(rank, name, power, eventPoints, eventBountyAvailable, heroPortraits, heroLevels, heroStars, heroFrames)
};

}  // namespace ArenaController

}  // namespace qv
