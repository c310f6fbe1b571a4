// The upgrade queue's pure decisions: which refusals are final, how long a failed send waits, and what hero levels
// cost.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::UpgradeQueueRules {

// The server refused for good, so only its canonical profile can settle the transaction.
bool IsTerminalBusinessError(std::string_view errorCode);

// The wait before a failed gear, skill, leader or mission send goes again, after `attempts` failures. `busyDrawMs`, a
// draw from 0 to 5,000, spreads the retries that a busy server asked for.
int TransientRetryDelayMs(std::string_view errorCode, int attempts, int busyDrawMs);

// The gold that takes a hero from this level to the next.
int HeroLevelGoldCost(int level);
// From one level up to another.
int64_t HeroLevelsGoldCost(int fromLevel, int toLevel);
// The highest level below or at the cap that the gold pays for, one level after another.
int AffordableHeroLevel(int level, int cap, int64_t gold);

}  // namespace qv::UpgradeQueueRules
