// The upgrade queue's pure decisions: which refusals are final, how long a failed send waits, and what hero levels
// cost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::UpgradeQueueRules {

// The server refused for good, so only its canonical profile can settle the transaction.
bool IsTerminalBusinessError(std::string_view errorCode);

// The wait before a failed gear, skill, leader or mission send goes again, after `attempts` failures. `busyDrawMs`, a
// draw from 0 to 5,000, spreads the retries that a busy server asked for.
int TransientRetryDelayMs(std::string_view errorCode, int attempts, int busyDrawMs);

// The code of the reconciliation after a long outage, when the server says that it holds no unfinished work.
inline constexpr std::string_view ServerIdleCode = "server_idle";

// What the player reads when an upgrade that the game showed is taken back: what it was, why, and that its price is
// back. The reason is the server's or the purchase rules' own sentence; an empty one says only that it was refused.
std::string UndoneNotice(std::string_view subject, std::string_view reason);

// The gold that takes a hero from this level to the next.
int HeroLevelGoldCost(int level);
// From one level up to another.
int64_t HeroLevelsGoldCost(int fromLevel, int toLevel);
// The highest level below or at the cap that the gold pays for, one level after another.
int AffordableHeroLevel(int level, int cap, int64_t gold);

}  // namespace qv::UpgradeQueueRules
