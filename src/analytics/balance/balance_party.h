// The player's heroes as they were built, and as they took the field.
#pragma once

#include <string>
#include <vector>

#include "analytics/balance/balance_log.h"

namespace qv {

class BattleManager;
struct OwnedHero;

struct BalanceParty {
    int cpSum = 0;
    int counterHeroes = -1;              // when the enemy has no element
    std::vector<std::string> summaries;  // name:level:stars
    std::vector<std::string> elements;
    std::vector<BalanceLog::Value> builds;
    std::vector<BalanceLog::Value> fielded;

    static BalanceParty Capture(const std::vector<OwnedHero>& heroes, const BattleManager& manager);
};

}  // namespace qv
