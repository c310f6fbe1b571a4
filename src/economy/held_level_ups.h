// The level-ups whose popups the player has yet to see, kept with each account's preferences: a game killed while
// they wait (behind the sweep's dialog, a won battle's result, a question) shows them at its next start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/record.h"
#include "economy/rules/player_level_data.h"

namespace qv::HeldLevelUps {

struct Entry {
    int previousLevel = 0;
    int newLevel = 0;
    std::optional<PlayerLevelReward> reward;
    int newMaxEnergy = 0;
    QV_RECORD(previousLevel, newLevel, reward, newMaxEnergy)
};

// Those of the account that have a level it holds: one that its saved profile never reached is forgotten.
std::vector<Entry> Load(const std::string& playerId, int playerLevel);
// Saved at once; an empty list forgets the account's.
void Save(const std::string& playerId, const std::vector<Entry>& entries);

}  // namespace qv::HeldLevelUps
