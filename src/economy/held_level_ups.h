// The level-ups whose popups the player has yet to see, kept with each account's preferences: a game killed while
// they wait (behind the sweep's dialog, a won battle's result, a question) shows them at its next start.
#pragma once

#include <string>
#include <vector>

#include "base/record.h"
#include "economy/rules/player_level_rules.h"

namespace qv {

// A batch of level-ups still to be celebrated, with the energy cap that the profile had when it arrived.
struct PendingLevelUp {
    PlayerLevelUpSummary summary;
    int newMaxEnergy = 0;
    QV_RECORD(summary, newMaxEnergy)
};

namespace HeldLevelUps {

// Those of the account that have a level it holds: one that its saved profile never reached is forgotten.
std::vector<PendingLevelUp> Load(const std::string& playerId, int playerLevel);
// Saved at once; an empty list forgets the account's.
void Save(const std::string& playerId, const std::vector<PendingLevelUp>& entries);

}  // namespace HeldLevelUps
}  // namespace qv
