// Who acts next. Every living unit fills a meter at a rate set by its speed; the fullest one that has reached the
// threshold acts, and pays the threshold for it.
#pragma once

#include <vector>

#include "battle/rules/battle_types.h"

namespace qv {

// Works on a copy of the meters, so that it can also look ahead.
class TurnMeter {
public:
    explicit TurnMeter(const BattleUnits& turnOrder);

    void PayForAction(int index);
    // The index of the next actor, filling the meters for as long as it takes; -1 when nobody lives.
    int FindNextActor();
    // Writes the meters back to their units.
    void Store() const;

private:
    int FindFullest() const;

    const BattleUnits& _units;
    std::vector<float> _meters;
    std::vector<int> _speeds;
};

}  // namespace qv
